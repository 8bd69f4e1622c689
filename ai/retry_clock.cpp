/*
 * Suspends only the calling request on the running loop's timer.
 */
#include "ai/retry_clock.h"

#include "support/event_loop.h"

namespace vantrel {

Task<void> TimerRetryClock::Wait(std::chrono::milliseconds wait) { co_await SleepFor(wait); }

}  // namespace vantrel
