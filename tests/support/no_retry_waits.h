// Retry clocks of the tests: one that does not wait (the request layer's
// retries at once, for tests whose fake answers are retried: unusable
// shapes, errors), and one that hands each wait to the test.
#pragma once

#include <chrono>
#include <functional>
#include <utility>

#include "ai/retry_clock.h"

namespace vantrel::testing {

class NoRetryWaits : public RetryClock {
 public:
  Task<void> Wait(std::chrono::milliseconds) override { co_return; }
};

// Waits with the test's function: one that records the waits, or a
// scaled-down timer.
class RetryClockOf : public RetryClock {
 public:
  using WaitFunction = std::function<Task<void>(std::chrono::milliseconds)>;
  explicit RetryClockOf(WaitFunction wait) : wait_(std::move(wait)) {}
  Task<void> Wait(std::chrono::milliseconds wait) override { return wait_(wait); }

 private:
  WaitFunction wait_;
};

}  // namespace vantrel::testing
