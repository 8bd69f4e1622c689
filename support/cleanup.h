// Cleanup on every path for coroutines: Finally awaits a body, then its
// cleanup, also when the body raised, and then passes the body's failure on.
// What C++ destructors cannot do here is await, hence a helper instead of a
// scope guard.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "support/event_loop.h"

namespace vantrel {

namespace cleanup_detail {

template <typename Cleanup>
Task<void> Run(Cleanup& cleanup) {
  if constexpr (std::is_void_v<std::invoke_result_t<Cleanup&>>) {
    cleanup();
  } else {
    co_await cleanup();
  }
}

}  // namespace cleanup_detail

// body() returns a Task; cleanup() returns void or Task<void>. A failure of
// the cleanup is raised only when the body succeeded: after a failed body,
// the body's failure is the one the caller needs.
template <typename Body, typename Cleanup>
auto Finally(Body body, Cleanup cleanup) -> std::invoke_result_t<Body&> {
  using Result = typename std::invoke_result_t<Body&>::value_type;
  std::exception_ptr failure;
  [[maybe_unused]] std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> result;
  try {
    if constexpr (std::is_void_v<Result>) {
      co_await body();
    } else {
      result.emplace(co_await body());
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      co_await cleanup_detail::Run(cleanup);
    } catch (...) {
      // Dropped on purpose: the body's failure, raised below, is what went wrong first.
    }
    std::rethrow_exception(failure);
  }
  co_await cleanup_detail::Run(cleanup);
  if constexpr (!std::is_void_v<Result>) co_return std::move(*result);
}

}  // namespace vantrel
