// Runs tasks concurrently on the current executor and resumes once all of
// them ended; the first failure, if any, is raised then.
#pragma once

#include <boost/asio/redirect_error.hpp>
#include <exception>
#include <vector>

#include "support/event_loop.h"

namespace vantrel::testing {

inline Task<void> AwaitAll(std::vector<Task<void>> tasks) {
  auto executor = co_await asio::this_coro::executor;
  size_t left = tasks.size();
  std::exception_ptr first_failure;
  asio::steady_timer all_done(executor, asio::steady_timer::time_point::max());
  for (Task<void>& task : tasks) {
    asio::co_spawn(executor, std::move(task), [&](std::exception_ptr failure) {
      if (failure && !first_failure) first_failure = failure;
      if (--left == 0) all_done.cancel();
    });
  }
  if (left > 0) {
    boost::system::error_code cancelled;
    co_await all_done.async_wait(asio::redirect_error(asio::use_awaitable, cancelled));
  }
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace vantrel::testing
