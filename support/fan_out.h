// Runs a batch of concurrent tasks on the event loop the way every AI
// fan-out does: starts spaced by the random SleepSpacing pause, at most as
// many running as the semaphore admits, results read in launch order once
// every task has finished (so the order never depends on completion order).
#pragma once

#include <boost/asio/redirect_error.hpp>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

#include "support/async_semaphore.h"
#include "support/event_loop.h"
#include "support/sleep_spacing.h"

namespace vantrel {

// Receives every start pause a fan-out draws (benchmarks compute their ideal
// time from them). Installing replaces the previous observer; an empty
// function removes it.
using SpacingObserver = std::function<void(Pause pause)>;
void SetSpacingObserver(SpacingObserver observer);
void ObserveSpacing(Pause pause);

namespace fan_out_detail {

template <typename T>
Task<void> RunOne(AsyncSemaphore& semaphore, const std::function<Task<T>(std::size_t)>& task,
                  std::size_t index, std::optional<T>& slot) {
  auto permit = co_await semaphore.Acquire();
  slot.emplace(co_await task(index));
}

}  // namespace fan_out_detail

// task(i) must turn its own failures into its result; a failure that escapes
// anyway is raised here after the other tasks have finished.
template <typename T>
Task<std::vector<T>> FanOut(std::size_t count, AsyncSemaphore& semaphore,
                            std::function<Task<T>(std::size_t)> task) {
  auto executor = co_await asio::this_coro::executor;
  std::vector<std::optional<T>> slots(count);
  std::size_t remaining = count;
  std::exception_ptr failure;
  asio::steady_timer all_done(executor, asio::steady_timer::time_point::max());
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) ObserveSpacing(co_await SleepSpacing());
    asio::co_spawn(executor, fan_out_detail::RunOne<T>(semaphore, task, i, slots[i]),
                   [&](std::exception_ptr error) {
                     if (error && !failure) failure = error;
                     if (--remaining == 0) all_done.cancel();
                   });
  }
  if (remaining > 0) {
    boost::system::error_code woken;  // the wake-up is the cancelled timer
    co_await all_done.async_wait(asio::redirect_error(asio::use_awaitable, woken));
  }
  if (failure) std::rethrow_exception(failure);
  std::vector<T> results;
  results.reserve(count);
  for (auto& slot : slots) results.push_back(std::move(*slot));
  co_return results;
}

}  // namespace vantrel
