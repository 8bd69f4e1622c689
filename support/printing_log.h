// The logs that print: ConsoleLog prints lines, FileLog writes a run log.
// Errors reported through them are printed only in debug modes.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "support/log.h"

namespace vantrel {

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
  void Record(const std::string& msg, const std::string& agent = "") override;
  // Into the file and to standard error under the log's own agent (stamped
  // like the echoed lines when every line is echoed to standard output).
  void Warn(const std::string& msg, const std::string& agent = "") override;
  bool include_console() const { return include_console_; }

 private:
  std::string Stamped(const std::string& msg, const std::string& agent) const;

  std::optional<std::ofstream> file_;
  bool include_console_;
};

// The agent of command logs.
inline constexpr const char* DEFAULT_LOG_AGENT = "Corwin";

}  // namespace vantrel
