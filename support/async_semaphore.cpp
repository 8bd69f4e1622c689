#include "support/async_semaphore.h"

#include <boost/asio/redirect_error.hpp>

namespace vantrel {

AsyncSemaphore::Permit& AsyncSemaphore::Permit::operator=(Permit&& other) noexcept {
  if (this != &other) {
    Release();
    owner_ = std::exchange(other.owner_, nullptr);
  }
  return *this;
}

void AsyncSemaphore::Permit::Release() {
  if (auto* owner = std::exchange(owner_, nullptr)) owner->Release();
}

Task<AsyncSemaphore::Permit> AsyncSemaphore::Acquire() {
  if (available_ > 0 && waiters_.empty()) {
    --available_;
    co_return Permit(this);
  }
  auto waiter = std::make_shared<Waiter>(co_await asio::this_coro::executor);
  waiters_.push_back(waiter);
  boost::system::error_code ignored;  // the wake-up is a cancelled timer
  co_await waiter->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  if (!waiter->granted) {
    // Woken without a slot (the loop is shutting down): leave the queue.
    std::erase(waiters_, waiter);
    throw boost::system::system_error(asio::error::operation_aborted);
  }
  co_return Permit(this);
}

void AsyncSemaphore::Release() {
  // The slot passes straight to the first waiter, so no newcomer overtakes it.
  if (!waiters_.empty()) {
    auto waiter = waiters_.front();
    waiters_.pop_front();
    waiter->granted = true;
    waiter->timer.cancel();
    return;
  }
  ++available_;
}

}  // namespace vantrel
