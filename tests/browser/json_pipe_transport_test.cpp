// A protocol connection carried over a scripted driver's JsonPipe: what the
// remote side is sent, what it receives, and how the carried stream ends.
#include "browser/driver/json_pipe_transport.h"

#include <gtest/gtest.h>

#include "browser/driver/driver_error.h"
#include "tests/browser/scripted_transport.h"

namespace vantrel {
namespace {

using driver::Connection;
using driver::JsonPipeTransport;
using testing::ScriptedTransport;

constexpr const char* PIPE = "JsonPipe@1";

json PipeEvent(const std::string& method, json params) {
  return {{"guid", PIPE}, {"method", method}, {"params", std::move(params)}};
}

// The host acknowledges every pipe call; the remote side answers each call
// it receives through the pipe with its method name, or, for "last", ends
// the pipe, as a server that drops the connection does.
void PlayServer(const json& sent, ScriptedTransport::Shared& script) {
  script.Push({{"id", sent["id"]}});
  if (sent["guid"] != PIPE || sent["method"] != "send") return;
  const json& carried = sent["params"]["message"];
  if (carried["method"] == "last") {
    script.Push(PipeEvent("closed", {{"reason", "gone"}}));
    return;
  }
  script.Push(
      PipeEvent("message",
                {{"message", {{"id", carried["id"]}, {"result", {{"echo", carried["method"]}}}}}}));
}

TEST(JsonPipeTransportTest, CallsTravelAsPipeSendsInOrderAndTheirRepliesComeBack) {
  testing::ScriptedConnection host;
  host.script->responder = PlayServer;
  auto remote = Connection::Create(host.loop.get_executor(),
                                   std::make_unique<JsonPipeTransport>(host.connection, PIPE));
  remote->Start();
  auto outcome = host.Run([](std::shared_ptr<Connection> remote) -> Task<std::string> {
    std::string result;
    // Two calls in flight at once, then one after the pipe has ended.
    json first, second;
    auto call = [&](const char* method, json& out) -> Task<void> {
      out = co_await remote->Call("Page@2", method, {{"n", 1}});
    };
    asio::co_spawn(co_await asio::this_coro::executor, call("first", first), asio::detached);
    co_await call("second", second);
    result = first.value("echo", "?") + " " + second.value("echo", "?");
    try {
      co_await remote->Call("Page@2", "last");
    } catch (const std::exception& failure) {
      result += driver::IsTargetClosedError(failure) ? " closed" : failure.what();
    }
    co_return result;
  }(remote));
  EXPECT_EQ(outcome, "first second closed");
  ASSERT_GE(host.script->sent.size(), 3u);
  std::vector<std::string> carried;
  for (const json& sent : host.script->sent) {
    EXPECT_EQ(sent["guid"], PIPE);
    EXPECT_EQ(sent["method"], "send");
    carried.push_back(sent["params"]["message"]["method"]);
  }
  EXPECT_EQ(carried, (std::vector<std::string>{"first", "second", "last"}));
  EXPECT_EQ(host.script->sent[0]["params"]["message"]["params"], (json{{"n", 1}}));
  EXPECT_TRUE(remote->closed());
}

TEST(JsonPipeTransportTest, TheEndOfTheLocalDriverEndsTheCarriedStream) {
  testing::ScriptedConnection host;
  // The local driver dies on the first message it is to carry.
  host.script->responder = [](const json&, ScriptedTransport::Shared& script) { script.End(); };
  auto remote = Connection::Create(host.loop.get_executor(),
                                   std::make_unique<JsonPipeTransport>(host.connection, PIPE));
  remote->Start();
  auto outcome = host.Run([](std::shared_ptr<Connection> remote) -> Task<std::string> {
    try {
      co_await remote->Call("Page@2", "screenshot");
    } catch (const std::exception& failure) {
      co_return driver::IsTargetClosedError(failure) ? "closed" : failure.what();
    }
    co_return "answered";
  }(remote));
  EXPECT_EQ(outcome, "closed");
  EXPECT_TRUE(remote->closed());
}

}  // namespace
}  // namespace vantrel
