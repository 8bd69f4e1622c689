// Blocking work (file-tree copies, process waits) off the event loop: the
// work runs on a small shared thread pool while the loop goes on, and the
// awaiting coroutine resumes on its own executor with the result or the
// work's failure. The work must not touch loop-owned state (logs, sessions).
#pragma once

#include <boost/asio/thread_pool.hpp>
#include <type_traits>
#include <utility>

#include "support/event_loop.h"

namespace vantrel {

// The pool behind RunBlocking; two threads, alive until the program ends.
asio::thread_pool& BlockingPool();

template <typename Work>
auto RunBlocking(Work work) -> Task<std::invoke_result_t<Work&>> {
  using Result = std::invoke_result_t<Work&>;
  co_return co_await asio::co_spawn(
      BlockingPool(),
      [work = std::move(work)]() mutable -> Task<Result> {
        if constexpr (std::is_void_v<Result>) {
          work();
          co_return;
        } else {
          co_return work();
        }
      },
      asio::use_awaitable);
}

}  // namespace vantrel
