// Failures are exceptions that carry the user-facing message and the stack
// trace of the place that raised them; the entry point prints both.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantrel {

class CapturedTrace;

// Base of the program's own failures.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message);
  // The trace captured where the error was constructed, formatted.
  std::string TraceText() const;

 private:
  std::shared_ptr<const CapturedTrace> trace_;
};

// A bad configuration value or file (setup failures of the entry point).
class ConfigError : public Error {
 public:
  using Error::Error;
};

// The trace of a failure: the captured one for our own errors, else the
// current stack (callers use it inside the catch block).
std::string TraceOf(const std::exception& failure);
std::string CurrentTraceText();

}  // namespace vantrel
