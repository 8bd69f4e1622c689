// The single Asio event loop on which every command runs its coroutines.
// Include this only where asynchronous code is written: it pulls in Asio.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <csignal>
#include <exception>
#include <optional>
#include <type_traits>

#include "support/task.h"

namespace vantrel {

// On SIGINT, SIGTERM or SIGHUP: support/farewell_on_interrupt.h, support/interruption.h,
// then exit with 128 + the signal's number (unless a command that stops
// gracefully takes the first signal). Until the set is cancelled.
void WatchForInterrupts(asio::signal_set& interrupts);

// Runs `task` on a fresh io_context until all work on it has finished and
// returns its result; a failure of the task is raised here. SIGINT, SIGTERM or
// SIGHUP meanwhile ends the program after the clean-up of support/interruption.h.
template <typename T>
T RunToCompletion(Task<T> task) {
  asio::io_context loop;
  asio::signal_set interrupts(loop, SIGINT, SIGTERM, SIGHUP);
  WatchForInterrupts(interrupts);
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
  asio::co_spawn(loop, std::move(task), [&](std::exception_ptr error, auto... value) {
    interrupts.cancel();
    failure = error;
    if constexpr (!std::is_void_v<T>) {
      if (!error) result.emplace(std::move(value)...);
    }
  });
  loop.run();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Waits asynchronously; other tasks run meanwhile.
Task<void> SleepFor(std::chrono::steady_clock::duration duration);

}  // namespace vantrel
