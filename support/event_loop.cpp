#include "support/event_loop.h"

#include <cstdlib>

#include "support/interruption.h"

namespace vantrel {

Task<void> SleepFor(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

void WatchForInterrupts(asio::signal_set& interrupts) {
  interrupts.async_wait([&interrupts](const boost::system::error_code& error, int signal_number) {
    if (error) return;  // cancelled: the task ended first
    if (interruption::TakenByCommand()) {
      WatchForInterrupts(interrupts);
      return;
    }
    interruption::CleanUp(signal_number);
    std::_Exit(interruption::ExitCodeFor(signal_number));
  });
}

}  // namespace vantrel
