// How the request layer waits before a retry. The command waits on the
// event loop's timer; tests and benchmarks give a clock of their own (one
// that does not wait, or one that records the waits).
#pragma once

#include <chrono>

#include "support/task.h"

namespace vantrel {

class RetryClock {
 public:
  virtual ~RetryClock() = default;
  // Suspends the waiting request only; other requests go on meanwhile.
  virtual Task<void> Wait(std::chrono::milliseconds wait) = 0;
};

// Waits on an asynchronous timer of the running loop.
class TimerRetryClock : public RetryClock {
 public:
  Task<void> Wait(std::chrono::milliseconds wait) override;
};

}  // namespace vantrel
