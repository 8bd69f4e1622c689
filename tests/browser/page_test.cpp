// The page wrapper on real Chromium against the fixture website: records,
// network quiet, TakeAction timings and the page operations.
#include <gtest/gtest.h>

#include <regex>

#include "browser/browser_session.h"
#include "browser/driver/driver_error.h"
#include "support/base64.h"
#include "support/time_util.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

using testing::ObservePageEvents;
using testing::TestBrowserOptions;

class PageTest : public ::testing::Test {
 protected:
  // Runs `body` with a page of a fresh headless session; the session is
  // closed afterwards whatever happens.
  template <typename Body>
  void WithPage(Body body, BrowserOptions config = TestBrowserOptions()) {
    // The body receives a reference to a page that lives only inside this coroutine, so it must
    // not keep that reference or anything started with it past its own completion. RunToCompletion
    // blocks the test thread until the session coroutine and its close have ended.
    RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
      // The context comes before the page because NewPage makes the page inside the context built
      // from `config`. For example, the 800x600 viewport that
      // ScreenshotsViewportEvaluationAndHistory passes in only reaches its page this way.
      co_await session.CreateContext(config);
      auto page = co_await session.NewPage();
      co_await body(*page);
    }));
  }

  // Waits (bounded) until `done` holds.
  static Task<bool> Eventually(std::function<bool()> done, int max_ms = 10000) {
    // The condition is checked every 20 ms. With the default 10000 ms, `waited` takes the values
    // 0, 20, …, 9980, which gives 500 checks and then the final one below. Because each round also
    // spends time in `done()`, the real wait can run a little past `max_ms`.
    for (int waited = 0; waited < max_ms; waited += 20) {
      if (done()) co_return true;
      co_await SleepFor(std::chrono::milliseconds(20));
    }
    // This last check catches a condition that became true during the final sleep, so it still
    // counts as success.
    co_return done();
  }

  // Counts the traffic entries of one type whose URL contains `url_part` anywhere. For example,
  // "/api/poll" also matches the same path with a query string. The type is compared first, so an
  // entry of another type is skipped before its URL is read.
  static int CountTraffic(const PageSession& page, const std::string& type,
                          const std::string& url_part) {
    int count = 0;
    for (const auto& [key, entry] : page.network_traffic()) {
      if (entry["type"] == type &&
          entry["url"].get<std::string>().find(url_part) != std::string::npos)
        ++count;
    }
    return count;
  }

  // gtest builds a new fixture object for each test, so every test gets its own fixture-site
  // process. Url127 gives the base URL that every path is appended to.
  testing::FixtureSiteProcess site_;
};

TEST_F(PageTest, APageThatKeepsPollingStillBecomesQuiet) {
  WithPage([&](PageSession& page) -> Task<void> {
    auto [start, record] = co_await page.GoTo(site_.Url127() + "/polling.html",
                                              std::chrono::milliseconds(20000), true);
    // All three timings being set shows that the navigation reached network stability even though
    // the page keeps polling.
    EXPECT_TRUE(record.domcontentloaded_timing && record.load_timing &&
                record.network_stable_timing);
    // Two or more poll requests prove that polling goes on after GoTo has returned.
    EXPECT_TRUE(
        co_await Eventually([&] { return CountTraffic(page, "request", "/api/poll") >= 2; }));
    // Polls are in flight all the time, yet nothing is pending and the page counts as stable with
    // a zero-length quiet window. Together these show that poll requests are never entered into
    // pending_requests.
    EXPECT_TRUE(page.network_quiet_tracking().pending_requests.empty());
    EXPECT_TRUE(page.IsNetworkStable(std::chrono::duration<double>(0)));
    // This waits for 0.3 s without tracked activity, bounded at 5 s. The check that follows passes
    // only if the ongoing polls never move last_activity.
    co_await page.WaitNetwork(std::chrono::duration<double>(0.3), std::chrono::seconds(5));
    EXPECT_TRUE(page.IsNetworkStable(std::chrono::duration<double>(0.3)))
        << "polls are recorded but never tracked";
    // Polls are left out of quiet tracking but still reach the traffic records as finished
    // entries.
    EXPECT_GE(CountTraffic(page, "finished", "/api/poll"), 1);
  });
}

TEST_F(PageTest, AnActionThatStartsANavigationEndsOnTheNewDocumentLoaded) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/target.html");
    const std::string slow = site_.Url127() + "/slow?ms=400";
    // The lambda is the action itself, and 20 s bounds the whole action including the wait for the
    // document it starts.
    const TimedAction record = co_await page.TakeAction(
        "click",
        [&]() -> Task<void> {
          // Assigning location.href starts a navigation from inside the action. Evaluate returns
          // before the new document has answered.
          co_await page.Evaluate("(url) => { location.href = url; }", json(slow));
          // The action ends once the browser asked for the page, long before it answers.
          EXPECT_TRUE(
              co_await Eventually([&] { return CountTraffic(page, "request", "/slow") == 1; }));
        },
        std::chrono::seconds(20));
    // url_b is read when TakeAction returns. It equals the slow URL only if TakeAction went on
    // waiting after the lambda, until the document the lambda asked for had loaded.
    EXPECT_EQ(record.url_b, slow) << "the action waited for the new document, not the one left";
    EXPECT_TRUE(record.load_timing);
    // A readyState of "complete" confirms that the new document had fully loaded by the time
    // TakeAction returned.
    EXPECT_EQ(co_await page.Evaluate("document.readyState"), "complete");
  });
}

TEST_F(PageTest, AnAnalyticsUrlIsNeverTrackedWhileAnOrdinaryImageIs) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/target.html");
    // Maps each request URL to whether its guid was already in pending_requests when the observer
    // saw its request event. The expectations below read this value as the tracking decision made
    // for that request.
    std::map<std::string, bool> pending_at_request;
    auto observer = ObservePageEvents(page, [&](const std::string& method, const json& params) {
      if (method != "request") return;
      // The event carries only the request's guid. The request object, with its URL in the
      // initializer, is looked up through the connection.
      auto request = page.page().connection()->Get(params["request"]["guid"]);
      pending_at_request[request->initializer["url"]] =
          page.network_quiet_tracking().pending_requests.contains(request->guid);
    });
    // The two image URLs differ only in their tag. The 300 ms delay keeps both in flight long
    // enough for the observer to record them.
    co_await page.Evaluate(
        "() => { for (const tag of ['analytics', 'control']) {"
        " const img = new Image(); img.src = '/slow?ms=300&tag=' + tag; "
        "document.body.appendChild(img); } }");
    // Both request events must have been seen before the map is read.
    EXPECT_TRUE(co_await Eventually([&] { return pending_at_request.size() == 2; }));
    // The observer writes into `pending_at_request` by reference, and that map is a local of this
    // coroutine. It must be unsubscribed before the coroutine ends, or later events would write
    // into a destroyed map.
    page.page().connection()->Unsubscribe(observer);
    // operator[] on a missing key would also yield false, but the wait above guarantees that both
    // URLs are present.
    EXPECT_FALSE(pending_at_request[site_.Url127() + "/slow?ms=300&tag=analytics"]);
    EXPECT_TRUE(pending_at_request[site_.Url127() + "/slow?ms=300&tag=control"]);
    // The tracked control image must still leave the pending set once it completes.
    EXPECT_TRUE(co_await Eventually(
        [&] { return page.network_quiet_tracking().pending_requests.empty(); }));
  });
}

TEST_F(PageTest, AScriptServedAsPlainTextIsUntrackedAtResponseWithoutMovingLastActivity) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/target.html");
    // Nothing else may move last_activity while the script is watched.
    co_await page.WaitNetwork(std::chrono::duration<double>(0.3), std::chrono::seconds(5));
    // This stays empty until the script's own request is seen. Until then the response branch
    // below ignores every response.
    std::string script_guid;
    // Each optional stays nullopt if its event never arrives. In that case the comparisons with
    // true and false below fail instead of passing by default.
    std::optional<bool> pending_at_request, pending_at_response;
    // Apart until both are seen, so that neither can match the other unseen.
    using Clock = std::chrono::steady_clock;
    Clock::time_point activity_at_request = Clock::time_point::min();
    Clock::time_point activity_at_response = Clock::time_point::max();
    auto observer = ObservePageEvents(page, [&](const std::string& method, const json& params) {
      const auto& tracking = page.network_quiet_tracking();
      // Requests are filtered by URL substring, so only the injected script sets the guid and the
      // two request-time values.
      if (method == "request") {
        auto request = page.page().connection()->Get(params["request"]["guid"]);
        if (request->initializer["url"].get<std::string>().find("plain-text.js") ==
            std::string::npos)
          return;
        script_guid = request->guid;
        pending_at_request = tracking.pending_requests.contains(script_guid);
        // This snapshot is the baseline. Neither the response nor the request finishing may move
        // last_activity away from it.
        activity_at_request = tracking.last_activity;
      } else if (method == "response" && !script_guid.empty() && !pending_at_response &&
                 page.page()
                         .connection()
                         ->Get(params["response"]["guid"])
                         ->initializer["request"]["guid"] == script_guid) {
        // Only the first response whose request guid matches is recorded, because
        // `!pending_at_response` turns false once this optional is set. Here the script must
        // already have been dropped from tracking.
        pending_at_response = tracking.pending_requests.contains(script_guid);
        activity_at_response = tracking.last_activity;
      }
    });
    // Appending a script element makes the browser fetch /scripts/plain-text.js as a script
    // resource.
    co_await page.Evaluate(
        "() => { const s = document.createElement('script'); s.src = '/scripts/plain-text.js';"
        " document.head.appendChild(s); }");
    EXPECT_TRUE(
        co_await Eventually([&] { return CountTraffic(page, "finished", "plain-text.js") == 1; }));
    // The observer captures locals of this coroutine by reference, so it is removed before they go
    // out of scope.
    page.page().connection()->Unsubscribe(observer);
    EXPECT_EQ(pending_at_request, true) << "a script is tracked when requested";
    EXPECT_EQ(pending_at_response, false) << "text/plain is not a relevant content type";
    // last_activity is unchanged from request to response. This shows that dropping a request from
    // tracking at response time does not count as network activity.
    EXPECT_EQ(activity_at_response, activity_at_request);
    EXPECT_EQ(page.network_quiet_tracking().last_activity, activity_at_request)
        << "finishing an untracked request does not move last_activity either";
  });
}

TEST_F(PageTest, FailedRequestsGiveFailedEntriesAndLeaveNothingPending) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/failing-requests.html", std::chrono::milliseconds(20000),
                       true);
    // The refused connection must give exactly one failed entry.
    EXPECT_TRUE(co_await Eventually(
        [&] { return CountTraffic(page, "failed", "127.0.0.1:1/refused") == 1; }));
    EXPECT_TRUE(co_await Eventually([&] { return CountTraffic(page, "failed", "/abort") == 1; }));
    // Only failed entries are checked here. Each must have exactly these keys.
    for (const auto& [key, entry] : page.network_traffic()) {
      if (entry["type"] != "failed") continue;
      const std::vector<std::string> keys = {"type",          "url",     "method",
                                             "resource_type", "failure", "timestamp"};
      std::vector<std::string> got;
      for (const auto& item : entry.items()) got.push_back(item.key());
      // The vector comparison is order-sensitive, so it also fixes the order in which the entry
      // stores its keys.
      EXPECT_EQ(got, keys);
      // An entry's timestamp equals its own map key converted to epoch seconds.
      EXPECT_EQ(entry["timestamp"].get<double>(), EpochSeconds(key));
      EXPECT_TRUE(entry["failure"].is_string()) << entry.dump();
    }
    // An HTTP error status is still a finished request, with its status.
    auto saw_404 = [&] {
      for (const auto& [key, entry] : page.network_traffic()) {
        if (entry["type"] == "finished" && entry["status"] == 404) return true;
      }
      return false;
    };
    EXPECT_TRUE(co_await Eventually(saw_404));
    // Failed requests must not stay in the pending set.
    EXPECT_TRUE(co_await Eventually(
        [&] { return page.network_quiet_tracking().pending_requests.empty(); }));
  });
}

TEST_F(PageTest, FinishedEntriesCarryResourceTimingAndBodySize) {
  WithPage([&](PageSession& page) -> Task<void> {
    // `before` is in seconds, while start_time is in epoch milliseconds. The check below therefore
    // scales `before` and allows one second of slack. For example, before = 1000.0 gives a floor
    // of 999000.
    const double before = UtcNowSeconds();
    co_await page.GoTo(site_.Url127() + "/target.html", std::chrono::milliseconds(20000), true);
    EXPECT_TRUE(
        co_await Eventually([&] { return CountTraffic(page, "finished", "/target.html") == 1; }));
    // Every finished entry recorded so far is checked, not only the document's.
    for (const auto& [key, entry] : page.network_traffic()) {
      if (entry["type"] != "finished") continue;
      std::vector<std::string> got;
      for (const auto& item : entry.items()) got.push_back(item.key());
      // The key order is fixed as well as the key set.
      EXPECT_EQ(got, (std::vector<std::string>{"type", "url", "status", "timestamp", "start_time",
                                               "request_start", "response_start", "response_end",
                                               "payloadSize"}));
      EXPECT_EQ(entry["status"], 200);
      EXPECT_GE(entry["start_time"].get<double>(), before * 1000 - 1000) << "epoch milliseconds";
      EXPECT_GE(entry["response_end"].get<double>(), entry["response_start"].get<double>());
      // The body as it crossed the network: the server compresses text.
      EXPECT_GT(entry["payloadSize"].get<long long>(), 0);
      // payloadSize is the size as sent over the network, so a compressed text response stays at
      // or below the page's length.
      EXPECT_LE(entry["payloadSize"].get<long long>(), 172) << "the page's length in bytes";
    }
    // A picture is sent as it is: its size is the file's, to the byte.
    co_await page.GoTo(site_.Url127() + "/rules/pixel.png", std::chrono::milliseconds(20000), true);
    EXPECT_TRUE(
        co_await Eventually([&] { return CountTraffic(page, "finished", "/pixel.png") == 1; }));
    // A default WallTime as the lower bound makes ExtractNetwork return every entry recorded so
    // far.
    for (const auto& entry : page.ExtractNetwork(WallTime{})) {
      // ends_with picks out the image's own entry among the other finished entries.
      if (entry["type"] == "finished" && entry["url"].get<std::string>().ends_with("/pixel.png"))
        EXPECT_EQ(entry["payloadSize"], 69);
    }
  });
}

TEST_F(PageTest, RedirectsFillRedirectFromAndDirectNavigationsDoNot) {
  WithPage([&](PageSession& page) -> Task<void> {
    const std::string asked = site_.Url127() + "/redirect?to=/target.html";
    // GoTo returns the record's start time, which is also its key in actions(), together with the
    // record itself.
    auto [start, redirected] = co_await page.GoTo(asked);
    EXPECT_EQ(redirected.redirect_from, asked);
    EXPECT_EQ(redirected.url_b, site_.Url127() + "/target.html");
    // url_a is the URL before the action. On a fresh page that is about:blank.
    EXPECT_EQ(redirected.url_a, "about:blank");
    EXPECT_EQ(redirected.action, "goto");
    // The returned start equals the record's start_time, so either one can be used to look up the
    // record.
    EXPECT_EQ(start, redirected.start_time);

    auto [start2, direct] = co_await page.GoTo(site_.Url127() + "/target.html");
    // redirect_from stays empty when the requested URL answered directly.
    EXPECT_FALSE(direct.redirect_from);
    EXPECT_EQ(page.actions().size(), 3u) << "about:blank, the redirect and the direct visit";
    // actions() is keyed by start time. Looking up start2 must give back exactly the record GoTo
    // returned.
    EXPECT_EQ(page.actions().at(start2).ToJson(), direct.ToJson());
  });
}

TEST_F(PageTest, ANavigationPastItsTimeoutReturnsWithNullTimings) {
  WithPage([&](PageSession& page) -> Task<void> {
    // A 500 ms limit against a response that the test expects to take 4000 ms forces the time-out
    // path.
    auto [start, record] =
        co_await page.GoTo(site_.Url127() + "/slow?ms=4000", std::chrono::milliseconds(500), true);
    EXPECT_FALSE(record.domcontentloaded_timing);
    EXPECT_FALSE(record.load_timing);
    EXPECT_FALSE(record.network_stable_timing);
    // Even after a time-out, url_b is the page's URL at the moment GoTo returned.
    EXPECT_EQ(record.url_b, page.Url());
    EXPECT_GE(record.final_time, record.start_time);
    // In the serialised record, a missing timing is written as null rather than left out, and
    // "action" is the first key.
    const ordered_json stored = record.ToJson();
    EXPECT_TRUE(stored["domcontentloaded_timing"].is_null());
    EXPECT_EQ(stored.begin().key(), "action");
  });
}

// What a caller tells the user about a navigation: the main document's
// status, and for a time-out the configured limit and the wait it measured.
TEST_F(PageTest, ANavigationReportsItsStatusOrHowLongItWaitedBeforeTimingOut) {
  struct Case {
    std::string path;
    double timeout_ms;
    std::optional<int> status;
    std::optional<std::string> time_out;  // the configured time-out as the message shows it
  };
  // Error pages still report their status. A redirect reports the final document's 200. Only the
  // two slow cases time out, with 0.5 s and 1.2 s limits.
  const Case cases[] = {
      {"/target.html", 20000, 200, std::nullopt},
      {"/error-page?code=404", 20000, 404, std::nullopt},
      {"/error-page?code=500", 20000, 500, std::nullopt},
      {"/redirect?to=/target.html", 20000, 200, std::nullopt},
      {"/slow?ms=4000", 500, std::nullopt, "0.5"},
      {"/slow?ms=4000", 1200, std::nullopt, "1.2"},
  };
  // Each case runs in a fresh session of its own, through WithPage.
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure inside this iteration with the case's path.
    SCOPED_TRACE(c.path);
    WithPage([&](PageSession& page) -> Task<void> {
      const std::string url = site_.Url127() + c.path;
      auto [start, record] =
          co_await page.GoTo(url, std::chrono::milliseconds(static_cast<long>(c.timeout_ms)), true);
      EXPECT_EQ(record.status, c.status);
      // A case without an expected time-out must produce no time-out message. Any message that
      // does appear is printed.
      if (!c.time_out) {
        EXPECT_FALSE(record.timed_out) << record.timed_out.value_or("");
        co_return;
      }
      const std::string prefix = "goto " + url + " timed out after ";
      const std::string message = record.timed_out.value_or("");
      // If the prefix is missing, `rest` is empty. The regex then fails and the whole message is
      // reported.
      const std::string rest = message.starts_with(prefix) ? message.substr(prefix.size()) : "";
      std::smatch parts;
      // The regex demands the measured wait with exactly two decimals, followed by the configured
      // limit. For example, it matches "0.51 s (time-out 0.5 s)" after the prefix.
      if (!std::regex_match(
              rest, parts,
              std::regex(R"(([0-9]+\.[0-9]{2}) s \(time-out )" + *c.time_out + R"( s\))"))) {
        // co_return skips the stod below, because `parts` holds no match here.
        ADD_FAILURE() << "message: " << message;
        co_return;
      }
      // It really waited out the time-out: the figure is measured, not the limit repeated.
      EXPECT_GE(std::stod(parts[1]), c.timeout_ms / 1000 - 0.005);
    });
  }
}

TEST_F(PageTest, ExtractReadersIncludeTheLowerKeyAndExcludeTheUpperKey) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/console.html", std::chrono::milliseconds(20000), true);
    // The second navigation adds that page's failed and finished entries to those of the first, so
    // there are enough keys for a window.
    co_await page.GoTo(site_.Url127() + "/failing-requests.html", std::chrono::milliseconds(20000),
                       true);
    EXPECT_TRUE(co_await Eventually([&] { return page.network_traffic().size() >= 3; }));
    std::vector<WallTime> keys;
    // Keys are collected in iteration order, which the windows below treat as ascending time.
    for (const auto& [key, entry] : page.network_traffic()) keys.push_back(key);
    // The window is half-open: [keys[0], keys[2]) holds the entries at keys[0] and keys[1], so two
    // entries.
    const auto window = page.ExtractNetwork(keys[0], keys[2]);
    EXPECT_EQ(window.size(), 2u);
    // This stops before the index reads below if the size check has already failed.
    if (window.size() != 2) co_return;
    EXPECT_EQ(window[0]["timestamp"].get<double>(), EpochSeconds(keys[0]));
    EXPECT_EQ(window[1]["timestamp"].get<double>(), EpochSeconds(keys[1]));
    // With only a lower bound, everything from keys[1] to the end is returned, which is every key
    // but the first.
    EXPECT_EQ(page.ExtractNetwork(keys[1]).size(), keys.size() - 1) << "no upper bound";
    // A lower bound above the upper bound gives an empty window, not an error.
    EXPECT_TRUE(page.ExtractNetwork(keys[2], keys[0]).empty());

    EXPECT_TRUE(co_await Eventually([&] { return !page.console().empty(); }));
    const WallTime first_console = page.console().begin()->first;
    // Equal bounds give an empty window, because the upper key is excluded.
    EXPECT_EQ(page.ExtractConsole(first_console, first_console).size(), 0u);
    // The lower key itself is included, so the first console message is returned first.
    EXPECT_EQ(page.ExtractConsole(first_console).front(), page.console().begin()->second);
    EXPECT_TRUE(page.ExtractErrors(WallTime{}).empty()) << "no handler failed";
  });
}

TEST_F(PageTest, ADialogIsDismissedWithoutAnyCallerAction) {
  WithPage([&](PageSession& page) -> Task<void> {
    // No third argument is passed here. The load timing is still expected to be recorded.
    auto [start, record] =
        co_await page.GoTo(site_.Url127() + "/dialog.html", std::chrono::milliseconds(15000));
    EXPECT_TRUE(record.load_timing) << "an alert left open would block the load event";
    // The text set after the alert shows that the page's script ran on past the dialog without any
    // test code answering it.
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('dialog-state').textContent"),
              "after alert");
    // Dismissing the dialog records no error.
    EXPECT_TRUE(page.errors().empty());
  });
}

TEST_F(PageTest, ScreenshotsViewportEvaluationAndHistory) {
  BrowserOptions config = TestBrowserOptions();
  config.viewport_dims = {800, 600};
  WithPage(
      [&](PageSession& page) -> Task<void> {
        co_await page.GoTo(site_.Url127() + "/long-page.html");
        const auto box = co_await page.ViewportBox();
        // The box matches the configured 800x600 viewport.
        EXPECT_EQ(box, (std::array<int, 4>{0, 0, 800, 600}));

        // Screenshot returns base64. The decoded bytes must begin with the eight-byte PNG
        // signature.
        const std::string png = Base64Decode(co_await page.Screenshot());
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        const std::string full = Base64Decode(co_await page.Screenshot(true));
        // The shot taken with `true` only has to be more than half the size of the viewport shot.
        EXPECT_GT(full.size(), png.size() / 2);

        // The argument crosses into the page as JSON: 40 plus a list of length 2 gives 42.
        EXPECT_EQ(co_await page.Evaluate("(arg) => arg.n + arg.list.length",
                                         json{{"n", 40}, {"list", {1, 2}}}),
                  42);
        // undefined inside an array comes back as null.
        EXPECT_EQ(co_await page.Evaluate("({a: [1, 'b', null, undefined]})"),
                  json({{"a", {1, "b", nullptr, nullptr}}}));
        auto handle = co_await page.EvaluateHandle("document.body");
        EXPECT_EQ(co_await handle.Evaluate("(body) => body.tagName"), "BODY");
        // Dispose releases the handle on the page side once it is no longer needed.
        co_await handle.Dispose();
        // An exception thrown in the page must arrive as a DriverError whose message carries the
        // page's own text.
        try {
          co_await page.Evaluate("() => { throw new Error('from the page'); }");
          ADD_FAILURE() << "a page error must propagate";
        } catch (const driver::DriverError& failure) {
          EXPECT_NE(std::string(failure.what()).find("from the page"), std::string::npos);
        }

        co_await page.GoTo(site_.Url127() + "/target.html");
        // GoBack and GoForward produce records as well, with their own action names and the URL
        // they ended on.
        auto [back_start, back] = co_await page.GoBack();
        EXPECT_EQ(back.action, "back");
        EXPECT_EQ(back.url_b, site_.Url127() + "/long-page.html");
        EXPECT_FALSE(back.redirect_from);
        auto [forward_start, forward] = co_await page.GoForward();
        EXPECT_EQ(forward.action, "forward");
        EXPECT_EQ(forward.url_b, site_.Url127() + "/target.html");
      },
      config);
}

TEST_F(PageTest, WaitForEventSeesThePageCloseAndCloseEmptiesTheRecords) {
  WithPage([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(site_.Url127() + "/target.html");
    // Closed from elsewhere, as a user closes a window.
    auto close_later = [](driver::Page target) -> Task<void> {
      co_await SleepFor(std::chrono::milliseconds(200));
      co_await target.Close();
    };
    // Spawning on the same executor lets the close happen 200 ms later, while this coroutine is
    // suspended in WaitForEvent.
    asio::co_spawn(co_await asio::this_coro::executor, close_later(page.page()), asio::detached);
    co_await page.WaitForEvent("close", std::chrono::milliseconds(15000));
    EXPECT_TRUE(page.page().IsClosed());
    co_await page.WaitForEvent(
        "close", std::chrono::milliseconds(15000));  // already closed: returns at once
    // The records survive the browser page closing. Only PageSession::Close clears them.
    EXPECT_FALSE(page.network_traffic().empty());
    page.Close();
    // A second Close must be harmless. Afterwards the traffic and action records are empty and
    // Url() is empty.
    page.Close();
    EXPECT_TRUE(page.network_traffic().empty());
    EXPECT_TRUE(page.actions().empty());
    EXPECT_EQ(page.Url(), "");
  });
}

TEST_F(PageTest, AWaitForLoadEndsAsTargetClosedWhenThePageCloses) {
  WithPage([&](PageSession& page) -> Task<void> {
    // The page's slow request holds network idle back for seconds.
    co_await page.GoTo(site_.Url127() + "/slow.html?ms=5000");
    auto close_later = [](driver::Page target) -> Task<void> {
      co_await SleepFor(std::chrono::milliseconds(300));
      co_await target.Close();
    };
    // The page is closed 300 ms later while the first WaitForLoadState is still waiting.
    asio::co_spawn(co_await asio::this_coro::executor, close_later(page.page()), asio::detached);
    const auto start = std::chrono::steady_clock::now();
    for (int attempt = 0; attempt < 2; ++attempt) {  // while open, then once closed
      try {
        // Both the attempt made while the page is open and the one made after it closed must fail
        // with a target-closed error.
        co_await page.WaitForLoadState("networkidle", std::chrono::milliseconds(20000));
        ADD_FAILURE() << "network idle came before the close";
      } catch (const std::exception& failure) {
        EXPECT_TRUE(driver::IsTargetClosedError(failure)) << failure.what();
      }
    }
    // Four seconds is far below the 20 s limit, so the first wait must end because of the close,
    // not the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
        << "not held until the time-out";
  });
}

TEST_F(PageTest, WaitForEventTimesOutWithTheDriversErrorName) {
  WithPage([&](PageSession& page) -> Task<void> {
    try {
      // With no dialog ever opened, the 100 ms wait must end in an error that IsTimeoutError
      // recognises.
      co_await page.WaitForEvent("dialog", std::chrono::milliseconds(100));
      ADD_FAILURE() << "no dialog was opened";
    } catch (const driver::DriverError& failure) {
      EXPECT_TRUE(driver::IsTimeoutError(failure)) << failure.what();
    }
  });
}

}  // namespace
}  // namespace vantrel
