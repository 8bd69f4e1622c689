// The page wrapper's event handlers against scripted driver events: the
// cases a real browser cannot be made to produce on demand (a finished
// request without a response, unknown sizes, failing dismissals,
// malformed messages), events of other pages, and the network-quiet wait.
#include <gtest/gtest.h>

#include "browser/page_session.h"
#include "tests/browser/scripted_transport.h"

namespace vantrel {
namespace {

using testing::Create;
using testing::ScriptedConnection;

// The driver protocol refers to objects by guid alone.
json Ref(const std::string& guid) { return {{"guid", guid}}; }

json Event(const std::string& guid, const std::string& method, json params) {
  return {{"guid", guid}, {"method", method}, {"params", std::move(params)}};
}

// Every request belongs to frame@1, the main frame of both pages, and is a plain GET that is not a
// navigation.
json Request(const std::string& url, const std::string& resource_type) {
  return {{"url", url},
          {"resourceType", resource_type},
          {"method", "GET"},
          {"headers", json::array()},
          {"isNavigationRequest", false},
          {"frame", Ref("frame@1")}};
}

// The three timing values reappear unchanged as start_time, request_start and response_start in a
// finished entry.
json Response(const std::string& request, const std::string& url, const std::string& content_type) {
  return {{"request", Ref(request)},
          {"url", url},
          {"status", 200},
          {"statusText", "OK"},
          {"headers", {{{"name", "Content-Type"}, {"value", content_type}}}},
          {"timing", {{"startTime", 1.7e12}, {"requestStart", 1.5}, {"responseStart", 3.0}}},
          {"fromServiceWorker", false}};
}

class PageRecordsTest : public ::testing::Test {
 protected:
  // Queues one context, one frame and two pages that share that frame. Events tagged with page@2
  // therefore reach the same connection and must be filtered out by page@1's wrapper.
  PageRecordsTest() {
    h_.script->Push(Create("", "BrowserContext", "context@1", json::object()));
    h_.script->Push(Create("context@1", "Frame", "frame@1",
                           {{"url", "about:blank"}, {"loadStates", {"load"}}}));
    for (const char* page : {"page@1", "page@2"}) {
      h_.script->Push(
          Create("context@1", "Page", page, {{"mainFrame", Ref("frame@1")}, {"isClosed", false}}));
    }
  }

  // Builds the wrapper once the objects exist, lets `events` arrive, and
  // hands the wrapper to `check` before the loop ends.
  void Play(const std::vector<json>& events, std::function<void(PageSession&)> check) {
    h_.Run([](ScriptedConnection& h, std::vector<json> events,
              std::function<void(PageSession&)> check) -> Task<int> {
      // The 2 ms pause lets the queued creations be processed, so page@1 exists before the wrapper
      // is built. Events are pushed only afterwards so its handlers see them. The 20 ms pause lets
      // them all arrive before check runs.
      co_await SleepFor(std::chrono::milliseconds(2));
      PageSession page(driver::Page(h.connection, "page@1"));
      for (const json& event : events) h.script->Push(event);
      co_await SleepFor(std::chrono::milliseconds(20));
      check(page);
      co_return 0;
    }(h_, events, std::move(check)));
  }

  ScriptedConnection h_;
};

// A request that finishes without any response yields two entries: the request, then a "failed"
// entry with a null failure. The request still leaves the pending set and records no error.
TEST_F(PageRecordsTest, AFinishedRequestWithoutAResponseIsAFailedEntryAndLeavesThePendingSet) {
  Play(
      {Create("frame@1", "Request", "request@1", Request("http://127.0.0.1/app.js", "script")),
       Event("context@1", "request", {{"request", Ref("request@1")}, {"page", Ref("page@1")}}),
       Event("context@1", "requestFinished",
             {{"request", Ref("request@1")}, {"responseEndTiming", 4.0}, {"page", Ref("page@1")}})},
      [](PageSession& page) {
        ASSERT_EQ(page.network_traffic().size(), 2u);
        const auto entries = page.ExtractNetwork(WallTime{});
        EXPECT_EQ(entries[0]["type"], "request");
        EXPECT_EQ(entries[0]["resource_type"], "script");
        EXPECT_EQ(entries[1]["type"], "failed");
        EXPECT_TRUE(entries[1]["failure"].is_null());
        EXPECT_TRUE(page.network_quiet_tracking().pending_requests.empty());
        EXPECT_TRUE(page.errors().empty());
      });
}

TEST_F(PageRecordsTest, UnknownSizesGiveAnErrorEntryAndStillEndTracking) {
  // The sizes call fails as if the page had closed. The response handler records one "network"
  // error with the fixed prefix and adds no finished entry, yet the request still leaves the
  // pending set.
  h_.script->responder = [](const json& sent, testing::ScriptedTransport::Shared& script) {
    if (sent["method"] == "sizes") {
      script.Push(
          {{"id", sent["id"]},
           {"error", {{"error", {{"name", "Error"}, {"message", "Target page was closed"}}}}}});
    }
  };
  Play({Create("frame@1", "Request", "request@2", Request("http://127.0.0.1/app.js", "script")),
        Event("context@1", "request", {{"request", Ref("request@2")}, {"page", Ref("page@1")}}),
        Create("request@2", "Response", "response@2",
               Response("request@2", "http://127.0.0.1/app.js", "application/javascript")),
        Event("context@1", "response", {{"response", Ref("response@2")}, {"page", Ref("page@1")}}),
        Event("context@1", "requestFinished",
              {{"request", Ref("request@2")},
               {"response", Ref("response@2")},
               {"responseEndTiming", 4.0},
               {"page", Ref("page@1")}})},
       [](PageSession& page) {
         EXPECT_EQ(page.network_traffic().size(), 1u) << "only the request entry";
         ASSERT_EQ(page.errors().size(), 1u);
         EXPECT_EQ(page.errors().begin()->second,
                   (std::pair<std::string, std::string>{
                       "network",
                       "An error occurred while handling page response: Target page was closed"}));
         EXPECT_TRUE(page.network_quiet_tracking().pending_requests.empty());
       });
}

TEST_F(PageRecordsTest, AFinishedResponseGivesAnEntryWithTheDriversBodySizeAndTiming) {
  // The body size 5 from the sizes answer becomes payloadSize. response_end comes from the event's
  // responseEndTiming of 4.5. Comparing dumped text also checks key order. The timestamp is copied
  // from the entry itself, so its value is not checked.
  h_.script->responder = [](const json& sent, testing::ScriptedTransport::Shared& script) {
    if (sent["method"] == "sizes") {
      script.Push({{"id", sent["id"]},
                   {"result",
                    {{"sizes",
                      {{"requestBodySize", 0},
                       {"requestHeadersSize", 80},
                       {"responseBodySize", 5},
                       {"responseHeadersSize", 120}}}}}});
    }
  };
  Play({Create("frame@1", "Request", "request@3", Request("http://127.0.0.1/a.css", "stylesheet")),
        Event("context@1", "request", {{"request", Ref("request@3")}, {"page", Ref("page@1")}}),
        Create("request@3", "Response", "response@3",
               Response("request@3", "http://127.0.0.1/a.css", "text/css")),
        Event("context@1", "response", {{"response", Ref("response@3")}, {"page", Ref("page@1")}}),
        Event("context@1", "requestFinished",
              {{"request", Ref("request@3")},
               {"response", Ref("response@3")},
               {"responseEndTiming", 4.5},
               {"page", Ref("page@1")}})},
       [](PageSession& page) {
         const auto entries = page.ExtractNetwork(WallTime{});
         ASSERT_EQ(entries.size(), 2u);
         EXPECT_EQ(entries[1].dump(), ordered_json({{"type", "finished"},
                                                    {"url", "http://127.0.0.1/a.css"},
                                                    {"status", 200},
                                                    {"timestamp", entries[1]["timestamp"]},
                                                    {"start_time", 1.7e12},
                                                    {"request_start", 1.5},
                                                    {"response_start", 3.0},
                                                    {"response_end", 4.5},
                                                    {"payloadSize", 5}})
                                          .dump());
       });
  // The payload size comes from the sizes call alone, never from fetching the body.
  for (const json& sent : h_.script->sent)
    EXPECT_NE(sent["method"], "body") << "no body is fetched";
}

TEST_F(PageRecordsTest, QuietComesWhenTheLastTrackedRequestEndsNotOnceItsSizeIsKnown) {
  // The driver never answers the size call: the wait must not depend on it.
  h_.Run([](ScriptedConnection& h) -> Task<int> {
    co_await SleepFor(std::chrono::milliseconds(2));
    PageSession page(driver::Page(h.connection, "page@1"));
    h.script->Push(
        Create("frame@1", "Request", "request@4", Request("http://127.0.0.1/app.js", "script")));
    h.script->Push(
        Event("context@1", "request", {{"request", Ref("request@4")}, {"page", Ref("page@1")}}));
    co_await SleepFor(std::chrono::milliseconds(10));
    // The request event alone puts the script into the pending set.
    EXPECT_EQ(page.network_quiet_tracking().pending_requests.size(), 1u);

    bool quiet = false;
    // The wait is spawned detached so the test can keep pushing events while it is running.
    asio::co_spawn(
        h.loop,
        [](PageSession& page, bool& quiet) -> Task<void> {
          co_await page.WaitNetwork(std::chrono::seconds(0), std::chrono::seconds(5));
          quiet = true;
        }(page, quiet),
        asio::detached);
    co_await SleepFor(std::chrono::milliseconds(10));
    EXPECT_FALSE(quiet) << "the script is still loading";

    h.script->Push(
        Create("request@4", "Response", "response@4",
               Response("request@4", "http://127.0.0.1/app.js", "application/javascript")));
    h.script->Push(
        Event("context@1", "response", {{"response", Ref("response@4")}, {"page", Ref("page@1")}}));
    h.script->Push(Event("context@1", "requestFinished",
                         {{"request", Ref("request@4")},
                          {"response", Ref("response@4")},
                          {"responseEndTiming", 4.0},
                          {"page", Ref("page@1")}}));
    // Polls for up to 500 × 10 ms = 5 s, then gives up and lets the expectation below fail.
    for (int turn = 0; turn < 500 && !quiet; ++turn)
      co_await SleepFor(std::chrono::milliseconds(10));
    EXPECT_TRUE(quiet);
    EXPECT_TRUE(page.network_quiet_tracking().pending_requests.empty());
    // Only the request entry exists. The finished entry is held until its size arrives, which here
    // never happens.
    EXPECT_EQ(page.network_traffic().size(), 1u) << "the finished entry waits for its size";
    co_return 0;
  }(h_));
}

TEST_F(PageRecordsTest, OtherPagesEventsAreIgnoredAndBrokenOnesBecomeErrorEntries) {
  // Dismissing the dialog fails, so the dialog event must turn into a "dialog" error entry.
  h_.script->responder = [](const json& sent, testing::ScriptedTransport::Shared& script) {
    if (sent["method"] == "dismiss") {
      script.Push({{"id", sent["id"]},
                   {"error", {{"error", {{"name", "Error"}, {"message", "No dialog"}}}}}});
    }
  };
  // The page@2 console message is ignored. A console message without text becomes a "console"
  // error. A request event naming an object that was never created becomes a "network" error and
  // adds no traffic.
  Play({Event("context@1", "console",
              {{"type", "log"}, {"text", "elsewhere"}, {"page", Ref("page@2")}}),
        Event("context@1", "console", {{"type", "log"}, {"text", "here"}, {"page", Ref("page@1")}}),
        Event("context@1", "console", {{"type", "log"}, {"page", Ref("page@1")}}),
        Create(
            "page@1", "Dialog", "dialog@1",
            {{"page", Ref("page@1")}, {"type", "alert"}, {"message", "hi"}, {"defaultValue", ""}}),
        Event("context@1", "dialog", {{"dialog", Ref("dialog@1")}}),
        Event("context@1", "request", {{"request", Ref("request@gone")}, {"page", Ref("page@1")}})},
       [](PageSession& page) {
         EXPECT_EQ(page.ExtractConsole(WallTime{}), std::vector<std::string>{"here"});
         std::vector<std::string> kinds;
         for (const auto& [key, error] : page.errors()) kinds.push_back(error.first);
         // The errors container's order is not relied on, so the kinds are sorted before
         // comparing.
         std::sort(kinds.begin(), kinds.end());
         EXPECT_EQ(kinds, (std::vector<std::string>{"console", "dialog", "network"}));
         for (const auto& [key, error] : page.errors()) {
           if (error.first == "dialog") {
             EXPECT_EQ(error.second, "An error occurred while dismissing dialog: No dialog");
           }
           if (error.first == "network") {
             EXPECT_EQ(error.second.rfind("An error occurred while handling page requests: ", 0),
                       0u);
           }
           if (error.first == "console") {
             EXPECT_EQ(
                 error.second.rfind("An error occurred while handling page console message: ", 0),
                 0u);
           }
         }
         EXPECT_TRUE(page.network_traffic().empty());
       });
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Chromium's passing refusal to capture is retried; other failures are not.
TEST_F(PageRecordsTest, ATransientCaptureRefusalIsRetriedAndOtherFailuresAreNot) {
  struct Case {
    std::string first_error;
    int expected_calls;
    bool succeeds;
  };
  // The capture refusal is retried once and the second call succeeds, giving 2 calls. A
  // closed-page failure is not retried, giving 1 call and a thrown error.
  const std::vector<Case> cases = {
      {"Protocol error (Page.captureScreenshot): Unable to capture screenshot", 2, true},
      {"Target page, context or browser has been closed", 1, false},
  };
  std::size_t current = 0;
  int calls = 0;
  // The responder shares current and calls with the coroutine by reference. It fails the first
  // screenshot call of each case with that case's error and answers later calls with image data.
  h_.script->responder = [&](const json& sent, testing::ScriptedTransport::Shared& script) {
    if (sent["method"] != "screenshot") return;
    if (++calls == 1) {
      script.Push(
          {{"id", sent["id"]},
           {"error", {{"error", {{"name", "Error"}, {"message", cases[current].first_error}}}}}});
    } else {
      script.Push({{"id", sent["id"]}, {"result", {{"binary", "aGVsbG8="}}}});
    }
  };
  std::vector<std::pair<int, bool>> outcomes =
      h_.Run([](ScriptedConnection& h, std::size_t& current, int& calls,
                std::size_t count) -> Task<std::vector<std::pair<int, bool>>> {
        co_await SleepFor(std::chrono::milliseconds(2));
        PageSession page(driver::Page(h.connection, "page@1"));
        std::vector<std::pair<int, bool>> seen;
        // The loop sets current, so the responder picks the error for the case in progress. The
        // call count restarts for each case.
        for (current = 0; current < count; ++current) {
          calls = 0;
          bool succeeded = true;
          try {
            co_await page.Screenshot();
          } catch (const std::exception&) {
            succeeded = false;
          }
          seen.emplace_back(calls, succeeded);
        }
        co_return seen;
      }(h_, current, calls, cases.size()));
  ASSERT_EQ(outcomes.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(outcomes[i].first, cases[i].expected_calls) << cases[i].first_error;
    EXPECT_EQ(outcomes[i].second, cases[i].succeeds) << cases[i].first_error;
  }
}

}  // namespace
}  // namespace vantrel
