// Cleanup for coroutines: Finally awaits a body, then its cleanup, also when
// the body raised, and then passes the body's failure on; OnFailure awaits
// its undo only when the body raised. What C++ destructors cannot do here is
// await, hence helpers instead of scope guards.
#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "support/task.h"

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

// After a failed body: the body's failure, raised next, is what went wrong
// first, so a failure of the cleanup is dropped.
template <typename Cleanup>
Task<void> RunQuietly(Cleanup& cleanup) {
  try {
    co_await Run(cleanup);
  } catch (...) {
  }
}

template <typename Body>
using ResultOf = typename std::invoke_result_t<Body&>::value_type;

// What a body ended with: its value (a flag for void bodies) or its failure.
template <typename Body>
struct Outcome {
  std::exception_ptr failure;
  std::optional<std::conditional_t<std::is_void_v<ResultOf<Body>>, bool, ResultOf<Body>>> value;
};

template <typename Body>
Task<Outcome<Body>> Attempt(Body& body) {
  Outcome<Body> outcome;
  try {
    if constexpr (std::is_void_v<ResultOf<Body>>) {
      co_await body();
    } else {
      outcome.value.emplace(co_await body());
    }
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  co_return outcome;
}

}  // namespace cleanup_detail

// body() returns a Task; undo() returns void or Task<void> and runs only when
// the body raised, before the body's failure is passed on (a failure of the
// undo is dropped). For steps that must leave nothing half-done behind.
template <typename Body, typename Undo>
auto OnFailure(Body body, Undo undo) -> std::invoke_result_t<Body&> {
  auto outcome = co_await cleanup_detail::Attempt(body);
  if (outcome.failure) {
    co_await cleanup_detail::RunQuietly(undo);
    std::rethrow_exception(outcome.failure);
  }
  if constexpr (!std::is_void_v<cleanup_detail::ResultOf<Body>>)
    co_return std::move(*outcome.value);
}

// body() returns a Task; cleanup() returns void or Task<void>. A failure of
// the cleanup is raised only when the body succeeded: after a failed body,
// the body's failure is the one the caller needs.
template <typename Body, typename Cleanup>
auto Finally(Body body, Cleanup cleanup) -> std::invoke_result_t<Body&> {
  const auto after_failure = [&cleanup] { return cleanup_detail::Run(cleanup); };
  if constexpr (std::is_void_v<cleanup_detail::ResultOf<Body>>) {
    co_await OnFailure(std::move(body), after_failure);
    co_await cleanup_detail::Run(cleanup);
  } else {
    auto result = co_await OnFailure(std::move(body), after_failure);
    co_await cleanup_detail::Run(cleanup);
    co_return result;
  }
}

}  // namespace vantrel
