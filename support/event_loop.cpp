#include "support/event_loop.h"

#include <boost/asio/redirect_error.hpp>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "support/farewell_on_interrupt.h"
#include "support/interruption.h"

namespace vantrel {

Task<void> SleepFor(std::chrono::steady_clock::duration duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

namespace {

// How long the farewells may take before the program stops without them.
constexpr std::chrono::milliseconds FAREWELL_TIME(4000);

[[noreturn]] void StopNow(int signal_number) {
  interruption::CleanUp(signal_number);
  std::_Exit(interruption::ExitCodeFor(signal_number));
}

// Runs the farewells at once and stops when all have ended or the time is up.
Task<void> StopAfterFarewells(std::vector<Task<void>> farewells, int signal_number) {
  const auto executor = co_await asio::this_coro::executor;
  auto all_ended = std::make_shared<asio::steady_timer>(executor, FAREWELL_TIME);
  auto left = std::make_shared<std::size_t>(farewells.size());
  for (Task<void>& farewell : farewells) {
    // A peer that does not answer keeps what it has: the program stops anyway.
    asio::co_spawn(executor, std::move(farewell), [all_ended, left](std::exception_ptr) {
      if (--*left == 0) all_ended->cancel();
    });
  }
  boost::system::error_code cancelled;
  if (*left > 0)
    co_await all_ended->async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
  StopNow(signal_number);
}

}  // namespace

void WatchForInterrupts(asio::signal_set& interrupts) {
  interrupts.async_wait([&interrupts](const boost::system::error_code& error, int signal_number) {
    if (error) return;  // cancelled: the task ended first
    if (interruption::TakenByCommand()) {
      WatchForInterrupts(interrupts);
      return;
    }
    // Made now, while what they refer to still exists: each task holds copies.
    std::vector<Task<void>> farewells;
    for (const auto& farewell : interruption::PendingFarewells()) farewells.push_back(farewell());
    if (farewells.empty()) StopNow(signal_number);
    // A second signal does not wait for them.
    interrupts.async_wait([](const boost::system::error_code& error, int second) {
      if (!error) StopNow(second);
    });
    asio::co_spawn(interrupts.get_executor(),
                   StopAfterFarewells(std::move(farewells), signal_number), asio::detached);
  });
}

}  // namespace vantrel
