// The log that every long-running operation takes. The base is silent, so
// callers may omit it; ConsoleLog prints lines, FileLog writes a run log.
// Errors reported through a log are printed only in debug modes.
// All logging happens on the thread of the command's event loop.
#pragma once

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace vantrel {

// What an operation reports about a failure; every part is optional.
struct ErrorReport {
  std::optional<std::string> msg;     // text for the user
  std::optional<std::string> msg_ai;  // extra text for debugging the AI exchange
  const std::exception* exp = nullptr;
  std::optional<std::string> trace_info;
  std::string agent;
};

class Log {
 public:
  virtual ~Log() = default;
  virtual void Close() {}
  // Writes one message; an empty agent means the log's default.
  virtual void Write(const std::string& msg, const std::string& agent = "") {
    (void)msg;
    (void)agent;
  }
  virtual void OnError(const ErrorReport& report) { (void)report; }
  // A line the user must see even when the log keeps to a file (a failure
  // that the run survives, a check that was skipped): written like any line,
  // and also to standard error by the logs that would not show it.
  virtual void Warn(const std::string& msg, const std::string& agent = "") { Write(msg, agent); }

  // The shared silent log, the default of every log parameter.
  static Log& Silent();
};

// Which lines a log prints: its agent (the default one when empty) and
// the debug switches.
struct LogOptions {
  std::string agent;
  bool debug = false;
  bool ai_debug = false;
};

// Shared by the console and file logs: which lines of an error report print.
class PrintingLog : public Log {
 public:
  explicit PrintingLog(LogOptions options);
  void OnError(const ErrorReport& report) override;

  const std::string& agent() const { return agent_; }
  bool debug() const { return debug_; }
  bool ai_debug() const { return ai_debug_; }

 private:
  std::string agent_;
  bool debug_;
  bool ai_debug_;
};

// Prints "[agent] message", or the bare message when no agent is given.
class ConsoleLog : public PrintingLog {
 public:
  explicit ConsoleLog(LogOptions options = {});
  void Write(const std::string& msg, const std::string& agent = "") override;
  // To standard error, where warnings belong.
  void Warn(const std::string& msg, const std::string& agent = "") override;
};

struct FileLogOptions {
  LogOptions lines;
  bool include_console = false;  // every line also to standard output
};

// Writes "[<UTC time> - agent] message" lines to a file that it truncates on
// opening; each line is flushed as it is written. Closing twice is harmless.
class FileLog : public PrintingLog {
 public:
  explicit FileLog(const std::filesystem::path& path, FileLogOptions options = {});
  ~FileLog() override;
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  void Close() override;
  void Write(const std::string& msg, const std::string& agent = "") override;
  // Into the file and, unless every line is echoed already, to standard error.
  void Warn(const std::string& msg, const std::string& agent = "") override;
  bool include_console() const { return include_console_; }

 private:
  std::optional<std::ofstream> file_;
  bool include_console_;
};

// The agent of command logs.
inline constexpr const char* DEFAULT_LOG_AGENT = "Corwin";

}  // namespace vantrel
