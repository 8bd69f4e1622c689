/*
 * Every Error captures the stack at construction into a shared CapturedTrace, formatted only when
 * TraceText is called; copies of an error share one capture.
 */
#include "support/errors.h"

#include <boost/stacktrace.hpp>
#include <sstream>

namespace vantrel {

// A depth of the largest size_t puts no limit on the frames kept.
class CapturedTrace {
 public:
  // Skips the frame of the capture itself.
  CapturedTrace() : trace_(1, static_cast<std::size_t>(-1)) {}
  std::string Text() const { return boost::stacktrace::to_string(trace_); }

 private:
  boost::stacktrace::stacktrace trace_;
};

Error::Error(const std::string& message)
    : std::runtime_error(message), trace_(std::make_shared<CapturedTrace>()) {}

std::string Error::TraceText() const { return trace_->Text(); }

std::string CurrentTraceText() { return CapturedTrace().Text(); }

std::string TraceOf(const std::exception& failure) {
  if (const auto* own = dynamic_cast<const Error*>(&failure)) return own->TraceText();
  // For a foreign exception this is the stack of the catch site, not of the throw.
  return CurrentTraceText();
}

}  // namespace vantrel
