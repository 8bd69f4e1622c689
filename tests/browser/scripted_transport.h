// A transport that plays a scripted driver: tests queue the driver's
// messages, read back exactly what the client sent, and can answer each sent
// message from a responder.
#pragma once

#include <boost/asio/redirect_error.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/driver/connection.h"
#include "browser/driver/transport.h"
#include "support/json.h"

namespace vantrel::testing {

// Receive parks on a timer that never expires. It wakes only when Shared cancels every parked
// timer after a push or at the end, and then it rechecks the queue.
class ScriptedTransport : public driver::Transport {
 public:
  // Held by shared_ptr, so the test and the transport see the same queue, sent log, responder and
  // end flag.
  struct Shared {
    std::deque<std::string> incoming;
    std::vector<json> sent;
    std::function<void(const json& sent, Shared& script)> responder;
    bool ended = false;
    // These are raw pointers to timers in suspended Receive frames. Each is removed after its
    // wait, so an entry is valid only while its Receive is parked.
    std::vector<asio::steady_timer*> waiting;
    void Push(const json& message) { PushText(message.dump()); }
    void PushText(std::string text) {
      incoming.push_back(std::move(text));
      for (auto* timer : waiting) timer->cancel();
    }
    void End() {
      ended = true;
      for (auto* timer : waiting) timer->cancel();
    }
  };

  explicit ScriptedTransport(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  Task<std::optional<std::string>> Receive() override {
    // Copying the shared_ptr into the coroutine frame keeps Shared alive across each suspension.
    auto shared = shared_;
    while (shared->incoming.empty() && !shared->ended) {
      asio::steady_timer timer(co_await asio::this_coro::executor,
                               asio::steady_timer::time_point::max());
      shared->waiting.push_back(&timer);
      boost::system::error_code ignored;
      // redirect_error absorbs the operation_aborted that cancel causes, so a wake-up does not
      // throw.
      co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      std::erase(shared->waiting, &timer);
    }
    // Queued messages are still delivered after End. nullopt is returned only once the queue is
    // empty and the script has ended.
    if (shared->incoming.empty()) co_return std::nullopt;
    std::string text = std::move(shared->incoming.front());
    shared->incoming.pop_front();
    co_return text;
  }

  void Send(std::string message) override {
    json sent = json::parse(message);
    shared_->sent.push_back(sent);
    // The responder runs synchronously inside Send and may Push replies in answer to what the
    // client sent.
    if (shared_->responder) shared_->responder(sent, *shared_);
  }

  void Close() override { shared_->End(); }

 private:
  std::shared_ptr<Shared> shared_;
};

// A connection over a scripted transport, with the decode reports it makes.
struct ScriptedConnection {
  asio::io_context loop;
  std::shared_ptr<ScriptedTransport::Shared> script = std::make_shared<ScriptedTransport::Shared>();
  std::vector<std::string> reports;
  std::shared_ptr<driver::Connection> connection =
      driver::Connection::Create(loop.get_executor(), std::make_unique<ScriptedTransport>(script),
                                 [this](const std::string& text) { reports.push_back(text); });

  // Runs `task` with the connection reading, then ends the script.
  template <typename T>
  T Run(Task<T> task) {
    // The connection starts reading before the task is spawned.
    connection->Start();
    std::optional<T> result;
    std::exception_ptr failure;
    // The completion handler ends the script whether the task succeeds or fails. Receive then
    // returns nullopt and loop.run() can return.
    asio::co_spawn(loop, std::move(task), [&](std::exception_ptr error, auto... value) {
      failure = error;
      if (!error) result.emplace(std::move(value)...);
      script->End();
    });
    loop.run();
    if (failure) std::rethrow_exception(failure);
    // `result` is only empty when `failure` is set, and that case has already rethrown above.
    return std::move(*result);
  }
};

// The driver's announcement of a new object under `parent`.
inline json Create(const std::string& parent, const std::string& type, const std::string& guid,
                   json initializer) {
  // The announcement is addressed to the parent's guid. The new object's type, guid and
  // initializer travel in params.
  return {{"guid", parent},
          {"method", "__create__"},
          {"params", {{"type", type}, {"guid", guid}, {"initializer", std::move(initializer)}}}};
}

}  // namespace vantrel::testing
