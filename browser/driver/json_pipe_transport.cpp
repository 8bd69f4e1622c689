/*
 * Adapts a JsonPipe object on the local driver's connection into a Transport. A subscription on
 * the pipe queues each "message" event's payload, as JSON text, in the inbox of a shared State and
 * cancels the wake timer so that a waiting Receive resumes. A detached coroutine marks the State
 * ended once the pipe reports "closed" or the wait fails. Send, Close and Shutdown turn into the
 * pipe's "send" and "close" calls on the host's executor. The State sits behind a shared pointer,
 * so the spawned coroutines and a suspended Receive keep it alive.
 */
#include "browser/driver/json_pipe_transport.h"

#include <boost/asio/redirect_error.hpp>
#include <deque>

namespace vantrel::driver {

struct JsonPipeTransport::State {
  // The timer is set to expire at the far future, so a wait on it ends only when it is cancelled.
  State(std::shared_ptr<Connection> host_connection, std::string pipe_guid)
      : host(std::move(host_connection)),
        pipe(std::move(pipe_guid)),
        wake(host->executor(), asio::steady_timer::time_point::max()) {}

  // The flag is set before the cancel, so a Receive woken by the cancel sees the end when it
  // checks its loop condition again.
  void End() {
    ended = true;
    wake.cancel();
  }

  std::shared_ptr<Connection> host;
  std::string pipe;
  std::deque<std::string> inbox;
  bool ended = false;
  // Set by Close or Shutdown, so "close" is asked for only once and later sends are dropped.
  bool closing = false;
  asio::steady_timer wake;
  SubscriptionId subscription = 0;
};

JsonPipeTransport::JsonPipeTransport(std::shared_ptr<Connection> host, std::string pipe)
    : state_(std::make_shared<State>(std::move(host), std::move(pipe))) {
  // The callback holds only a weak pointer, so the subscription does not keep the State alive;
  // events that arrive after the State is gone are dropped.
  std::weak_ptr<State> weak = state_;
  state_->subscription =
      state_->host->Subscribe(state_->pipe, [weak](const std::string& method, const json& params) {
        auto state = weak.lock();
        if (!state || method != "message") return;
        // The payload is written compactly, and invalid UTF-8 in its strings is replaced rather
        // than thrown on.
        state->inbox.push_back(
            params.value("message", json()).dump(-1, ' ', false, json::error_handler_t::replace));
        state->wake.cancel();
      });
  // The stream ends once the pipe reports its end, or once the local driver
  // is gone (the wait then fails).
  asio::co_spawn(
      state_->host->executor(),
      [state = state_]() -> Task<void> {
        try {
          co_await state->host->WaitForEvent(state->pipe, "closed", {},
                                             std::chrono::milliseconds::zero(), "");
        } catch (const std::exception&) {
        }
        state->End();
      },
      asio::detached);
}

JsonPipeTransport::~JsonPipeTransport() {
  // Close comes first; if the pipe has already ended or a close was already asked for, it does
  // nothing.
  Close();
  state_->host->Unsubscribe(state_->subscription);
}

Task<std::optional<std::string>> JsonPipeTransport::Receive() {
  // The local copy keeps the State alive while the coroutine is suspended, even if the transport
  // is destroyed meanwhile.
  auto state = state_;
  while (state->inbox.empty() && !state->ended) {
    // The timer is re-armed on each pass; the cancellation that wakes the wait shows up as an
    // error, which is ignored.
    state->wake.expires_at(asio::steady_timer::time_point::max());
    boost::system::error_code ignored;
    co_await state->wake.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
  // Queued messages are still handed out after the end; none comes only once the inbox is empty
  // and the stream has ended.
  if (state->inbox.empty()) co_return std::nullopt;
  std::string message = std::move(state->inbox.front());
  state->inbox.pop_front();
  co_return message;
}

// The text is parsed before spawning, so it travels as a JSON value inside the call's params; text
// that is not JSON makes Send itself throw.
void JsonPipeTransport::Send(std::string message) {
  if (state_->ended || state_->closing) return;
  // Spawned in call order on the one loop thread, so they leave in order.
  asio::co_spawn(
      state_->host->executor(),
      [host = state_->host, pipe = state_->pipe,
       message = json::parse(message)]() mutable -> Task<void> {
        try {
          co_await host->Call(pipe, "send", {{"message", std::move(message)}});
        } catch (const std::exception&) {
          // A pipe that is gone reports its end through "closed".
        }
      },
      asio::detached);
}

void JsonPipeTransport::Close() {
  if (state_->ended || state_->closing) return;
  state_->closing = true;
  asio::co_spawn(
      state_->host->executor(),
      [host = state_->host, pipe = state_->pipe]() -> Task<void> {
        try {
          co_await host->Call(pipe, "close");
        } catch (const std::exception&) {
        }
      },
      asio::detached);
}

Task<void> JsonPipeTransport::Shutdown() {
  auto state = state_;
  // With the host connection already closed, no call could be made, so it returns at once.
  if (state->ended || state->closing || state->host->closed()) co_return;
  state->closing = true;
  try {
    co_await state->host->Call(state->pipe, "close");
  } catch (const std::exception&) {
  }
}

}  // namespace vantrel::driver
