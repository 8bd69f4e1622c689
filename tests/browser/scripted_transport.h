// A transport that plays a scripted driver: tests queue the driver's
// messages, read back exactly what the client sent, and can answer each sent
// message from a responder.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/redirect_error.hpp>

#include "browser/driver/transport.h"
#include "support/json.h"

namespace vantrel::testing {

class ScriptedTransport : public driver::Transport {
 public:
  struct Shared {
    std::deque<std::string> incoming;
    std::vector<json> sent;
    std::function<void(const json& sent, Shared& script)> responder;
    bool ended = false;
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
    auto shared = shared_;
    while (shared->incoming.empty() && !shared->ended) {
      asio::steady_timer timer(co_await asio::this_coro::executor, asio::steady_timer::time_point::max());
      shared->waiting.push_back(&timer);
      boost::system::error_code ignored;
      co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
      std::erase(shared->waiting, &timer);
    }
    if (shared->incoming.empty()) co_return std::nullopt;
    std::string text = std::move(shared->incoming.front());
    shared->incoming.pop_front();
    co_return text;
  }

  void Send(std::string message) override {
    json sent = json::parse(message);
    shared_->sent.push_back(sent);
    if (shared_->responder) shared_->responder(sent, *shared_);
  }

  void Close() override { shared_->End(); }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vantrel::testing
