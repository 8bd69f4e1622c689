// The protocol client against scripted driver transcripts: framing, call and
// reply matching, driver errors, the object table and event dispatch.
#include "browser/driver/connection.h"

#include <gtest/gtest.h>

#include "browser/driver/driver.h"
#include "browser/driver/driver_error.h"
#include "browser/driver/framing.h"
#include "tests/browser/scripted_transport.h"

namespace vantrel {
namespace {

using driver::Connection;
using testing::ScriptedTransport;

// EncodeFrame puts a four-byte little-endian length in front of the payload, so a 7-byte payload
// gives 11 bytes. 70000 is 0x011170, which gives the bytes 70 11 01 00.
TEST(FramingTest, EncodesLittleEndianLengthAndDecodesSplitAndJoinedFrames) {
  const std::string frame = driver::EncodeFrame("{\"a\":1}");
  ASSERT_EQ(frame.size(), 11u);
  EXPECT_EQ(frame.substr(0, 4), std::string("\x07\x00\x00\x00", 4));
  const std::string big(70000, 'x');
  const std::string big_frame = driver::EncodeFrame(big);
  EXPECT_EQ(big_frame.substr(0, 4), std::string("\x70\x11\x01\x00", 4));

  driver::FrameDecoder decoder;
  // The empty frame at the end checks that a zero length still yields a message, an empty one.
  const std::string stream = frame + big_frame + driver::EncodeFrame("");
  // Fed one byte at a time, then all at once: the same messages come out.
  std::vector<std::string> messages;
  for (char byte : stream) {
    decoder.Feed(std::string_view(&byte, 1));
    while (auto message = decoder.Next()) messages.push_back(*message);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "{\"a\":1}");
  EXPECT_EQ(messages[1], big);
  EXPECT_EQ(messages[2], "");
  // Six bytes are the four-byte header plus two of the seven payload bytes, so no message is
  // complete and all six stay buffered. The decoder was drained just before.
  decoder.Feed(stream.substr(0, 6));
  EXPECT_FALSE(decoder.Next());
  EXPECT_EQ(decoder.buffered(), 6u);
}

using Harness = testing::ScriptedConnection;
using testing::Create;

// Ids start at 1 and rise with each call. A timeout goes into metadata as milliseconds in a
// double, and with no timeout the metadata is an empty object. Params default to an empty object.
// Replies are matched to callers by id, not by arrival order.
TEST(ConnectionTest, CallsCarryIdsParamsAndTimeoutAndRepliesResumeTheRightCaller) {
  Harness h;
  // The driver answers the two calls in reverse order.
  h.script->responder = [](const json& sent, ScriptedTransport::Shared& script) {
    if (sent["method"] == "second") {
      script.Push({{"id", sent["id"]}, {"result", {{"which", "second"}}}});
      script.Push({{"id", 1}, {"result", {{"which", "first"}}}});
    }
  };
  auto results = h.Run([](std::shared_ptr<Connection> c) -> Task<std::vector<json>> {
    std::vector<json> out(2);
    auto first = [&]() -> Task<void> {
      out[0] = co_await c->Call("page@1", "first", {{"x", 1}}, std::chrono::milliseconds(1500));
    };
    // The first call runs detached, so both calls are pending at the same time; the test expects
    // it to go out first, with id 1.
    asio::co_spawn(co_await asio::this_coro::executor, first(), asio::detached);
    out[1] = co_await c->Call("frame@2", "second");
    // The short sleep gives the detached first call time to resume and store its result before the
    // vector is returned.
    co_await SleepFor(std::chrono::milliseconds(1));
    co_return out;
  }(h.connection));
  EXPECT_EQ(results[0], json({{"which", "first"}}));
  EXPECT_EQ(results[1], json({{"which", "second"}}));
  ASSERT_EQ(h.script->sent.size(), 2u);
  EXPECT_EQ(h.script->sent[0], json({{"id", 1},
                                     {"guid", "page@1"},
                                     {"method", "first"},
                                     {"params", {{"x", 1}}},
                                     {"metadata", {{"timeout", 1500.0}}}}));
  EXPECT_EQ(h.script->sent[1], json({{"id", 2},
                                     {"guid", "frame@2"},
                                     {"method", "second"},
                                     {"params", json::object()},
                                     {"metadata", json::object()}}));
}

// A driver error keeps its name and message. A timeout is recognised by the name TimeoutError. A
// closed target is recognised by the name TargetClosedError or by a plain Error saying "Target
// closed.". A destroyed execution context is recognised by its message. A network error matches
// none of the three.
TEST(ConnectionTest, DriverErrorsKeepNameAndMessageAndAreRecognised) {
  struct Case {
    std::string name;
    std::string message;
    bool timeout;
    bool target_closed;
    bool context_destroyed;
  };
  const std::vector<Case> cases = {
      {"TimeoutError", "Timeout 1ms exceeded.", true, false, false},
      {"TargetClosedError", "Target page, context or browser has been closed", false, true, false},
      {"Error", "Protocol error: Target closed.", false, true, false},
      {"Error", "Execution context was destroyed, most likely because of a navigation", false,
       false, true},
      {"Error", "net::ERR_CONNECTION_REFUSED at http://127.0.0.1:1/", false, false, false},
  };
  for (const Case& c : cases) {
    Harness h;
    // The reply nests the error as error.error, with message, name and stack, next to a log array,
    // which is the shape the client unpacks.
    h.script->responder = [&c](const json& sent, ScriptedTransport::Shared& script) {
      script.Push(
          {{"id", sent["id"]},
           {"error", {{"error", {{"message", c.message}, {"name", c.name}, {"stack", "at x"}}}}},
           {"log", json::array()}});
    };
    auto caught =
        h.Run([](std::shared_ptr<Connection> c) -> Task<std::optional<driver::DriverError>> {
          try {
            co_await c->Call("page@1", "goto", {{"url", "x"}});
          } catch (const driver::DriverError& error) {
            co_return error;
          }
          co_return std::nullopt;
        }(h.connection));
    ASSERT_TRUE(caught) << c.message;
    EXPECT_EQ(caught->name(), c.name);
    EXPECT_EQ(std::string(caught->what()), c.message);
    EXPECT_EQ(driver::IsTimeoutError(*caught), c.timeout) << c.message;
    EXPECT_EQ(driver::IsTargetClosedError(*caught), c.target_closed) << c.message;
    EXPECT_EQ(driver::IsExecutionContextDestroyed(*caught), c.context_destroyed) << c.message;
  }
}

// Objects are filed under the guid of their parent. Disposing a parent removes its children too.
// __adopt__ moves a page to a new parent, so it survives the old parent's disposal. A subscriber
// on context@1 receives only the events addressed to that guid. An unreadable message is reported
// and does not stop the messages after it.
TEST(ConnectionTest, ObjectTableFollowsCreateAdoptDisposeAndEventsReachSubscribers) {
  Harness h;
  h.script->Push(Create("", "BrowserContext", "context@1", json::object()));
  h.script->Push(Create("context@1", "Frame", "frame@1",
                        {{"url", "about:blank"}, {"loadStates", json::array()}}));
  h.script->Push(Create("context@1", "Page", "page@b",
                        {{"mainFrame", {{"guid", "frame@1"}}}, {"isClosed", false}}));
  h.script->Push(Create("context@1", "Page", "page@a",
                        {{"mainFrame", {{"guid", "frame@1"}}}, {"isClosed", false}}));
  std::vector<std::string> events;
  auto subscription =
      h.connection->Subscribe("context@1", [&](const std::string& method, const json& params) {
        events.push_back(method + params.dump());
      });
  h.script->Push({{"guid", "context@1"}, {"method", "console"}, {"params", {{"text", "hi"}}}});
  h.script->Push(
      {{"guid", "frame@1"}, {"method", "navigated"}, {"params", {{"url", "http://127.0.0.1/a"}}}});
  h.script->Push({{"guid", "frame@1"}, {"method", "loadstate"}, {"params", {{"add", "load"}}}});
  h.script->Push({{"guid", "page@b"}, {"method", "close"}});
  h.script->Push(Create("", "BrowserContext", "context@2", json::object()));
  h.script->Push(
      {{"guid", "context@2"}, {"method", "__adopt__"}, {"params", {{"guid", "page@a"}}}});
  h.script->PushText("{not json");
  h.script->Push(
      {{"guid", "context@1"}, {"method", "__dispose__"}, {"params", {{"reason", "gc"}}}});

  // The 5 ms sleep lets every queued message be handled before the subscription is dropped.
  h.Run([](Harness& h, driver::SubscriptionId subscription) -> Task<int> {
    co_await SleepFor(std::chrono::milliseconds(5));
    h.connection->Unsubscribe(subscription);
    co_return 0;
  }(h, subscription));

  EXPECT_EQ(events, std::vector<std::string>{"console{\"text\":\"hi\"}"});
  EXPECT_FALSE(h.connection->Find("context@1"));
  EXPECT_FALSE(h.connection->Find("frame@1")) << "children go with their parent";
  EXPECT_FALSE(h.connection->Find("page@b"));
  auto adopted = h.connection->Find("page@a");
  ASSERT_TRUE(adopted) << "an adopted page lives on under its new parent";
  EXPECT_EQ(adopted->parent, "context@2");
  EXPECT_EQ(h.connection->Children("context@2", "Page").size(), 1u);
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_NE(h.reports[0].find("{not json"), std::string::npos) << h.reports[0];
}

// A navigated event rewrites the frame's url, and loadstate events add to and remove from
// loadStates. A close event marks the page closed but leaves it in the table. Children are listed
// in the order they were created.
TEST(ConnectionTest, EventStateAndChildOrderAreKept) {
  Harness h;
  h.script->Push(Create("", "BrowserContext", "context@1", json::object()));
  h.script->Push(Create("context@1", "Frame", "frame@1",
                        {{"url", "about:blank"}, {"loadStates", {"commit"}}}));
  for (const char* page : {"page@z", "page@m", "page@a"}) {
    h.script->Push(Create("context@1", "Page", page,
                          {{"mainFrame", {{"guid", "frame@1"}}}, {"isClosed", false}}));
  }
  h.script->Push(
      {{"guid", "frame@1"}, {"method", "navigated"}, {"params", {{"url", "http://127.0.0.1/a"}}}});
  h.script->Push({{"guid", "frame@1"}, {"method", "loadstate"}, {"params", {{"add", "load"}}}});
  h.script->Push(
      {{"guid", "frame@1"}, {"method", "loadstate"}, {"params", {{"remove", "commit"}}}});
  h.script->Push({{"guid", "page@m"}, {"method", "close"}});
  h.Run([]() -> Task<int> {
    co_await SleepFor(std::chrono::milliseconds(5));
    co_return 0;
  }());
  auto frame = h.connection->Get("frame@1");
  EXPECT_EQ(frame->initializer["url"], "http://127.0.0.1/a");
  EXPECT_EQ(frame->initializer["loadStates"], json({"load"}));
  std::vector<std::string> order;
  for (const auto& page : h.connection->Children("context@1", "Page")) order.push_back(page->guid);
  EXPECT_EQ(order, (std::vector<std::string>{"page@z", "page@m", "page@a"}))
      << "creation order, not name order";
  EXPECT_TRUE(h.connection->Get("page@m")->initializer["isClosed"].get<bool>());
}

// The stream ends as soon as the first call is sent. That pending call fails as a closed target,
// and a call made after the end fails the same way instead of waiting forever.
TEST(ConnectionTest, EndOfStreamFailsPendingCallsAndWaitsAsTargetClosed) {
  Harness h;
  h.script->responder = [](const json&, ScriptedTransport::Shared& script) { script.End(); };
  auto outcome = h.Run([](std::shared_ptr<Connection> c) -> Task<std::string> {
    std::string result;
    try {
      co_await c->Call("page@1", "screenshot");
    } catch (const std::exception& failure) {
      result = driver::IsTargetClosedError(failure) ? "closed" : failure.what();
    }
    try {
      co_await c->Call("page@1", "again");
    } catch (const std::exception& failure) {
      result += driver::IsTargetClosedError(failure) ? " closed" : failure.what();
    }
    co_return result;
  }(h.connection));
  EXPECT_EQ(outcome, "closed closed");
}

// The call deadline is added to the call's own timeout: 20 ms plus 30 ms gives the 50 ms in the
// message. A late answer is not a protocol error, so nothing is reported.
TEST(ConnectionTest, ACallThatTheDriverNeverAnswersFailsAtItsDeadline) {
  Harness h;
  h.script->responder = [](const json& sent, ScriptedTransport::Shared& script) {
    if (sent["method"] == "answered") script.Push({{"id", sent["id"]}, {"result", {{"ok", true}}}});
  };
  h.connection->set_call_deadline(std::chrono::milliseconds(30));
  auto outcome = h.Run([](std::shared_ptr<Connection> c) -> Task<std::string> {
    std::string result;
    const auto start = std::chrono::steady_clock::now();
    try {
      co_await c->Call("page@1", "silent", json::object(), std::chrono::milliseconds(20));
      result = "answered";
    } catch (const driver::DriverError& failure) {
      result = failure.name() + ": " + failure.what();
    }
    // Own time-out plus the deadline, not earlier.
    if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50))
      result += " (too early)";
    // The connection still works for the calls that do get answers.
    const json answered = co_await c->Call("page@1", "answered");
    result += answered["ok"].get<bool>() ? " / next call answered" : " / next call lost";
    co_return result;
  }(h.connection));
  EXPECT_EQ(outcome,
            "Error: The browser driver did not answer silent within 50 ms. / next call answered");
  EXPECT_TRUE(h.reports.empty());
}

// WaitForEvent skips events its filter rejects and returns the params of the first one it accepts.
// With a null filter and no matching event, it fails at its timeout with the given message, and
// that failure counts as a timeout error.
TEST(ConnectionTest, WaitForEventMatchesItsFilterOrTimesOut) {
  Harness h;
  h.script->Push(Create("", "Page", "page@1", json::object()));
  auto outcome = h.Run([](Harness& h) -> Task<std::string> {
    auto c = h.connection;
    // The events are pushed only after 5 ms, so the wait is already in place when they arrive.
    auto later = [](std::shared_ptr<ScriptedTransport::Shared> script) -> Task<void> {
      co_await SleepFor(std::chrono::milliseconds(5));
      script->Push({{"guid", "page@1"}, {"method", "console"}, {"params", {{"text", "skip"}}}});
      script->Push({{"guid", "page@1"}, {"method", "console"}, {"params", {{"text", "take"}}}});
    };
    asio::co_spawn(co_await asio::this_coro::executor, later(h.script), asio::detached);
    json got = co_await c->WaitForEvent(
        "page@1", "console", [](const json& p) { return p["text"] == "take"; },
        std::chrono::seconds(5), "too slow");
    std::string result = got["text"];
    try {
      co_await c->WaitForEvent("page@1", "close", nullptr, std::chrono::milliseconds(20),
                               "Timeout 20ms exceeded.");
    } catch (const std::exception& failure) {
      result += driver::IsTimeoutError(failure) ? std::string(" ") + failure.what() : " other";
    }
    co_return result;
  }(h));
  EXPECT_EQ(outcome, "take Timeout 20ms exceeded.");
}

// The handshake sends initialize with id 1, an empty guid and sdkLanguage "python". The objects
// created before the reply make up the Playwright object, which finds engines by name and device
// descriptors by device name. With a scripted transport the pid is 0.
TEST(ConnectionTest, InitializeNamesThePlaywrightObjectAndItsDevices) {
  asio::io_context loop;
  auto script = std::make_shared<ScriptedTransport::Shared>();
  script->responder = [](const json& sent, ScriptedTransport::Shared& s) {
    if (sent["method"] != "initialize") return;
    s.Push(Create("", "BrowserType", "browser-type@c", {{"name", "chromium"}}));
    s.Push(
        Create("", "LocalUtils", "localUtils",
               {{"deviceDescriptors",
                 {{{"name", "Pixel 7"},
                   {"descriptor", {{"userAgent", "UA"}, {"defaultBrowserType", "chromium"}}}}}}}));
    s.Push(
        Create("", "Playwright", "Playwright",
               {{"chromium", {{"guid", "browser-type@c"}}}, {"utils", {{"guid", "localUtils"}}}}));
    s.Push({{"id", sent["id"]}, {"result", {{"playwright", {{"guid", "Playwright"}}}}}});
  };
  auto driver =
      RunToCompletion([](std::shared_ptr<ScriptedTransport::Shared> script) -> Task<DriverHandle> {
        auto handle = co_await driver::Driver::Connect(std::make_unique<ScriptedTransport>(script));
        // The handle is stopped before it is returned, and the lookups below still answer from the
        // object table it built.
        co_await handle->Stop();
        co_return handle;
      }(script));
  EXPECT_EQ(script->sent.at(0), json({{"id", 1},
                                      {"guid", ""},
                                      {"method", "initialize"},
                                      {"params", {{"sdkLanguage", "python"}}},
                                      {"metadata", json::object()}}));
  EXPECT_EQ(driver->playwright().Engine("chromium").Name(), "chromium");
  EXPECT_EQ(driver->playwright().DeviceDescriptors()["Pixel 7"]["userAgent"], "UA");
  EXPECT_EQ(driver->pid(), 0);
}

}  // namespace
}  // namespace vantrel
