// An HttpClient for tests: records every request it is sent and answers from
// a script of responses, in order (the last one repeats). Lives on the test's
// event loop; answers after an optional delay, asynchronously.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "support/http_client.h"

namespace vantrel::testing {

struct ScriptedReply {
  long status = 200;
  std::string body;
  std::chrono::milliseconds delay{0};
  std::vector<HttpHeader> headers{};
};

class ScriptedHttp {
 public:
  explicit ScriptedHttp(std::vector<ScriptedReply> replies)
      : replies_(replies.begin(), replies.end()) {}
  std::vector<HttpRequest> requests;

  ScriptedReply Next() {
    ScriptedReply reply = replies_.front();
    if (replies_.size() > 1) replies_.pop_front();
    return reply;
  }

  // A factory for Client: every loop's client shares this script.
  auto Factory() {
    return [this](asio::any_io_executor) -> std::unique_ptr<HttpClient> {
      return std::make_unique<Transport>(*this);
    };
  }

 private:
  class Transport : public HttpClient {
   public:
    explicit Transport(ScriptedHttp& script) : script_(script) {}
    Task<HttpResponse> Send(HttpRequest request) override {
      script_.requests.push_back(request);
      ScriptedReply reply = script_.Next();
      if (reply.delay.count() > 0) co_await SleepFor(reply.delay);
      co_return HttpResponse{.status = reply.status, .headers = reply.headers, .body = reply.body};
    }

   private:
    ScriptedHttp& script_;
  };

  std::deque<ScriptedReply> replies_;
};

}  // namespace vantrel::testing
