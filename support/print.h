// Plain progress output through a log, and the numbered progress printer of
// a batch of concurrent tasks.
#pragma once

#include <string>

#include "support/log.h"
#include "support/progress.h"

namespace vantrel {

inline constexpr const char* DEFAULT_PRINT_AGENT = "rizezo";

// Forwards one line to log.Write; a null log prints nothing.
void Print(const std::string& text, Log* log, const std::string& agent = DEFAULT_PRINT_AGENT);

// Numbers the lines of one batch in completion order: "<n> / <total> - msg".
// Each task calls it once when it finishes. Increment and print happen
// without a suspension point between them, so on the single event loop no
// two lines share a number.
class CountingPrint {
 public:
  CountingPrint(Log* log, int total, std::string default_agent_name = "corwin");
  void operator()(const std::string& msg, const std::string& agent = "");
  int counter() const { return counter_; }

  // Also counts the batch on the progress display as "<noun> <n>/<total>".
  CountingPrint& ShowOn(Progress& progress, std::string noun);

 private:
  Log* log_;
  int total_;
  int counter_ = 0;
  std::string default_agent_name_;
  Progress* progress_ = nullptr;
};

}  // namespace vantrel
