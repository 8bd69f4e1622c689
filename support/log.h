// The log that every long-running operation takes. The base is silent, so
// callers may omit it; the logs that print are in support/printing_log.h.
// All logging happens on the thread of the command's event loop.
#pragma once

#include <exception>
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
  // A text for the log file only (a service's whole message, too long for a
  // screen): written by the logs that keep a file, never to the console.
  virtual void Record(const std::string& msg, const std::string& agent = "") {
    (void)msg;
    (void)agent;
  }
  // A line the user must see even when the log keeps to a file (a failure
  // that the run survives, a check that was skipped): written like any line,
  // and also to standard error by the logs that would not show it.
  virtual void Warn(const std::string& msg, const std::string& agent = "") { Write(msg, agent); }

  // The shared silent log, the default of every log parameter.
  static Log& Silent();
};

}  // namespace vantrel
