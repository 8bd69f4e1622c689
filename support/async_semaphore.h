// A counting semaphore for coroutines on one event loop: fan-outs (audits,
// reviews, feedback, imports) bound how many requests are in flight with it.
// Waiters are served first come, first served. Not thread-safe: it lives on
// the loop thread.
#pragma once

#include <deque>
#include <memory>

#include "support/event_loop.h"

namespace vantrel {

class AsyncSemaphore {
 public:
  // Returned by Acquire; gives the slot back when destroyed.
  class Permit {
   public:
    Permit() = default;
    explicit Permit(AsyncSemaphore* owner) : owner_(owner) {}
    Permit(Permit&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)) {}
    Permit& operator=(Permit&& other) noexcept;
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
    ~Permit() { Release(); }
    void Release();

   private:
    AsyncSemaphore* owner_ = nullptr;
  };

  explicit AsyncSemaphore(int count) : available_(count) {}
  AsyncSemaphore(const AsyncSemaphore&) = delete;
  AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

  Task<Permit> Acquire();
  int available() const { return available_; }
  int waiting() const { return static_cast<int>(waiters_.size()); }

 private:
  struct Waiter {
    explicit Waiter(const asio::any_io_executor& executor)
        : timer(executor, asio::steady_timer::time_point::max()) {}
    asio::steady_timer timer;
    bool granted = false;
  };

  void Release();

  int available_;
  std::deque<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace vantrel
