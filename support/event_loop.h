// The single Asio event loop on which every command runs its coroutines.
// Include this only where asynchronous code is written: it pulls in Asio.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vantrel {

namespace asio = boost::asio;
template <typename T = void>
using Task = asio::awaitable<T>;

// Runs `task` on a fresh io_context until all work on it has finished and
// returns its result; a failure of the task is raised here.
template <typename T>
T RunToCompletion(Task<T> task) {
  asio::io_context loop;
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
  asio::co_spawn(loop, std::move(task), [&](std::exception_ptr error, auto... value) {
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
