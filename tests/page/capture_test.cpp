// Snapshots of live pages in Chromium: the capture of a URL and of an action,
// their traffic windows, the DOM script's failure result, saving and loading
// a snapshot, and highlighted screenshots (overlaid, and drawn on a capture).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/request.h"
#include "page/dom_extraction.h"
#include "page/dom_result.h"
#include "page/full_page_screenshot.h"
#include "page/highlight.h"
#include "page/page_data.h"
#include "page/timed_capture.h"
#include "support/image.h"
#include "tests/support/browser_harness.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using ::testing::HasSubstr;
using testing::RecordingLog;

CaptureOptions NoWait() {
  CaptureOptions options;
  options.min_wait = std::chrono::seconds(0);
  return options;
}

template <typename Traffic>
bool HasTrafficTo(const Traffic& traffic, const std::string& fragment) {
  for (const auto& entry : traffic) {
    if (entry["url"].dump().find(fragment) != std::string::npos) return true;
  }
  return false;
}

TEST(CaptureTest, UrlCaptureHasTimingsAndLeavesOutOwnServiceTraffic) {
  ASSERT_FALSE(EXCLUDED_TRAFFIC_HOSTS.empty());
  const std::string own_host = EXCLUDED_TRAFFIC_HOSTS.front();
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    const std::string url = harness.site().Url127() + "/capture/traffic.html";
    CaptureOptions options;
    options.min_wait = std::chrono::seconds(1);  // the page's requests end within the window
    RecordingLog log;
    const PageData captured = co_await ExtractContentWithTimingAndLogs(page, url, options, log);
    const ordered_json data = ToJson(captured);  // as page_data.json keeps it

    EXPECT_EQ(data["url"], url);
    EXPECT_EQ(data["url_b"], url);
    EXPECT_TRUE(data["redirect_from"].is_null());
    EXPECT_TRUE(data["domcontentloaded_timing"].is_number());
    EXPECT_TRUE(data["network_stable_timing"].is_number());
    EXPECT_FALSE(data.contains("action"));
    EXPECT_GE(data["final_time"].get<double>(), data["start_time"].get<double>());
    EXPECT_EQ(data["create_time"].get<std::string>().size(), 15u);
    EXPECT_TRUE(data["full_imgB64"].is_string());
    EXPECT_FALSE(data["dom_content"]["map"].empty());

    const auto& traffic = data["network_traffic"];
    EXPECT_TRUE(HasTrafficTo(traffic, "service=ordinary"));
    EXPECT_TRUE(HasTrafficTo(traffic, "/capture/traffic.html"));
    EXPECT_FALSE(HasTrafficTo(traffic, own_host));
    EXPECT_TRUE(HasTrafficTo(page.ExtractNetwork(WallTime(
                                 std::chrono::duration<double>(data["start_time"].get<double>()))),
                             own_host));
    // The page's console messages about that traffic stay.
    const auto& console = data["console"];
    EXPECT_NE(std::find(console.begin(), console.end(), "calling the own service"), console.end());
    EXPECT_NE(std::find(console.begin(), console.end(), "own service answered"), console.end());
    EXPECT_TRUE(data["errors"].is_array());
  });
}

TEST(CaptureTest, TheMinimumWaitDecidesWhetherLateTrafficIsInTheWindow) {
  auto& harness = BrowserHarness::Get();
  for (double min_wait : {0.0, 2.5}) {
    SCOPED_TRACE(min_wait);
    harness.Run([&](PageSession& page) -> Task<void> {
      const std::string url = harness.site().Url127() + "/capture/late-request.html";
      CaptureOptions options;
      options.min_wait = std::chrono::duration<double>(min_wait);
      options.full_page = false;
      const PageData data = co_await ExtractContentWithTimingAndLogs(page, url, options);
      EXPECT_FALSE(data.full_screenshot);
      EXPECT_TRUE(HasTrafficTo(data.network_traffic.value(), "/capture/late-request.html"));
      // Wait until the page has made its late request, then compare.
      for (int i = 0; i < 50 && !HasTrafficTo(page.ExtractNetwork(WallTime{}), "late=1"); ++i) {
        co_await SleepFor(std::chrono::milliseconds(100));
      }
      EXPECT_TRUE(HasTrafficTo(page.ExtractNetwork(WallTime{}), "late=1"));
      EXPECT_EQ(HasTrafficTo(data.network_traffic.value(), "late=1"), min_wait > 0);
    });
  }
}

TEST(CaptureTest, ActionCaptureReturnsTheResultAndTheWindowAfterIt) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/interaction.html");
    const WallTime before = page.console().empty() ? WallTime{} : page.console().rbegin()->first;
    json result;
    auto operation = [&page, &result]() -> Task<void> {
      result = co_await page.Evaluate("console.log('acted'); 42");
    };
    const PageData captured =
        co_await ExtractActionWithTimingAndLogs(page, "probe", operation, NoWait());
    const ordered_json data = ToJson(captured);
    EXPECT_EQ(result, json(42));
    EXPECT_EQ(data["console"], ordered_json::array({"acted"}));
    EXPECT_FALSE(data.contains("start_time"));  // the action record is not copied
    EXPECT_FALSE(data.contains("url_a"));
    EXPECT_GT(page.actions().rbegin()->first, before);
    EXPECT_EQ(page.actions().rbegin()->second.action, "probe");
  });
}

TEST(CaptureTest, LoadingCheckWaitsWhileTheAiSeesALoadingPage) {
  testing::FakeAiClient ai(
      {{{"match", "still loading"},
        {"times", 2},
        {"answer", {{"is_loading", true}, {"reason", "spinner"}, {"wait_time", "0.1"}}}},
       {{"match", "still loading"}, {"answer", {{"is_loading", false}, {"reason", "ready"}}}}});
  auto& harness = BrowserHarness::Get();
  RecordingLog log;
  harness.Run([&](PageSession& page) -> Task<void> {
    CaptureOptions options = NoWait();
    options.check_loading = true;
    const AiContext context = ai.Context();
    options.ai = &context;
    const PageData data = co_await ExtractContentWithTimingAndLogs(
        page, harness.site().Url127() + "/capture/visibility.html", options, log);
    EXPECT_FALSE(data.dom_content.value()["map"].empty());
  });
  std::vector<std::string> waits;
  for (const auto& line : log.lines) {
    if (line.rfind("Wait for page loading", 0) == 0) waits.push_back(line);
  }
  EXPECT_EQ(waits,
            (std::vector<std::string>(2, "Wait for page loading ... 0.1s.  Reason: spinner")));
  EXPECT_EQ(ai.Requests().size(), 3u);
}

// The page's own scripts cannot break the DOM script (it runs in a world of
// its own), but a page can still be more than it can read.
TEST(CaptureTest, AScriptThatFailsOnThePageGivesTheFailureResultWithThePagesCause) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/deep-nesting.html");
    RecordingLog log;
    const ordered_json dom = co_await ExtractDom(page, -1, log);
    EXPECT_TRUE(dom["rootId"].is_null());
    EXPECT_EQ(dom["map"], ordered_json::object());
    EXPECT_EQ(dom["counters"]["error"], "evaluate_failed");
    EXPECT_THAT(DomExtractionFailure(dom).value_or(""),
                HasSubstr("Maximum call stack size exceeded"))
        << dom["counters"];
    EXPECT_EQ(log.errors.size(), 1u);

    // The snapshot goes on with an empty map.
    const PageData data = co_await ExtractContent(page, false, -1, log);
    EXPECT_EQ(data.dom_content.value()["counters"]["error"], "evaluate_failed");
    EXPECT_EQ(data.page_text, "");
    EXPECT_EQ(data.viewport, ordered_json::object());
    EXPECT_EQ(data.url, page.Url());
    EXPECT_TRUE(data.screenshot);
  });
}

// What str.slice() leaves of an emoji must not cost the capture its map.
TEST(CaptureTest, UnpairedSurrogatesInThePageTextArriveAsReplacementCharacters) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/lone-surrogate.html");
    RecordingLog log;
    const PageData data = co_await ExtractContent(page, false, -1, log);
    EXPECT_EQ(DomExtractionFailure(data.dom_content.value()), std::nullopt);
    EXPECT_FALSE(data.dom_content.value()["map"].empty());
    const std::string text = data.page_text.value();
    EXPECT_NE(text.find("Price \xEF\xBF\xBD cut"), std::string::npos) << text;
    EXPECT_NE(text.find("kept \xF0\x9F\x98\x80 whole"), std::string::npos) << text;
    // A value that crosses the driver by itself is replaced the same way.
    EXPECT_EQ(co_await page.Evaluate("document.getElementById('cut').textContent"),
              "Price \xEF\xBF\xBD cut");
    EXPECT_TRUE(log.errors.empty());
  });
}

TEST(CaptureTest, ASavedSnapshotReloadsWithTheSameMapAndPixels) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/visibility.html");
    const PageData data = co_await ExtractContent(page);
    testing::TempDir dir;
    page_data::Save(data, dir.path());
    const PageData loaded = page_data::Load(dir.path());
    EXPECT_EQ(loaded.dom_content, data.dom_content);
    EXPECT_EQ(loaded.page_text, data.page_text);
    for (auto screenshot : {&PageData::screenshot, &PageData::full_screenshot}) {
      SCOPED_TRACE(screenshot == &PageData::screenshot ? "viewport" : "full page");
      const Image saved = Base64ToImage((data.*screenshot).value());
      const Image reloaded = Base64ToImage((loaded.*screenshot).value());
      EXPECT_EQ(saved.width, reloaded.width);
      EXPECT_EQ(saved.height, reloaded.height);
      EXPECT_EQ(saved.pixels, reloaded.pixels);
    }
  });
}

// A full-page picture shows the whole of a page within the limits and the
// top of a taller one, saying where it was cut.
TEST(CaptureTest, TheFullPagePictureOfALargePageIsCutAtItsDocumentedSize) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    struct Case {
      const char* page;
      int width;
      int height;
      const char* note;
    };
    const Case cases[] = {
        {"large.html?rows=20&height=2000", 1280, 2016, nullptr},
        {"large.html?rows=400&height=40000", 1280, FULL_PAGE_MAX_SIDE,
         "The full-page screenshot shows the top 16384 px of the page's 40016 px."},
        // Chromium cannot take this page whole at all.
        {"huge.html", FULL_PAGE_MAX_SIDE, 2560,
         "The full-page screenshot shows the top 2560 px of the page's 30016 px and the left "
         "16384 px of its 30008 px."},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.page);
      co_await page.GoTo(harness.site().Url127() + "/capture/" + c.page);
      RecordingLog log;
      const PageData data = co_await ExtractContent(page, true, -1, log);
      const Image picture = Base64ToImage(data.full_screenshot.value());
      EXPECT_EQ(picture.width, c.width);
      EXPECT_EQ(picture.height, c.height);
      EXPECT_EQ(log.lines, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    }
  });
}

// The RGB of one viewport pixel of a picture.
std::array<int, 3> PixelAt(const Image& image, int x, int y) {
  const auto* pixel =
      &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
  return {pixel[0], pixel[1], pixel[2]};
}

std::array<int, 3> PixelAt(const std::string& png, int x, int y) {
  return PixelAt(Base64ToImage(png), x, y);
}

TEST(HighlightTest, ViewportBoxesStayOnTheViewportOfAScrolledPage) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/scrolled.html");
    co_await page.Evaluate("window.scrollTo(0, 1000)");
    const std::string shot = co_await HighlightAndScreenshot(page, {{100, 100, 200, 80}});
    const std::array<int, 3> red = {255, 0, 0};
    const std::array<int, 3> white = {255, 255, 255};
    EXPECT_EQ(PixelAt(shot, 101, 101), red);    // on the border
    EXPECT_EQ(PixelAt(shot, 200, 140), white);  // inside the box
    EXPECT_EQ(PixelAt(shot, 50, 50), white);
    EXPECT_EQ(
        co_await page.Evaluate("document.querySelectorAll('.screenshot-highlight-overlay').length"),
        0);

    // Page coordinates: the same box 1000 px further down lands on the same spot.
    const std::string page_shot =
        co_await HighlightAndScreenshot(page, {{100, 1100, 200, 80}}, false, BoxCoordinates::kPage);
    EXPECT_EQ(PixelAt(page_shot, 101, 101), red);
    EXPECT_EQ(
        co_await page.Evaluate("document.querySelectorAll('.screenshot-highlight-overlay').length"),
        0);
  });
}

TEST(HighlightTest, TheBoxDrawnOnACaptureIsTheOverlaysPictureAndTheScrollComesWithTheMap) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/capture/scrolled.html");
    co_await page.Evaluate("window.scrollTo(0, 1000)");
    const PageData capture = co_await ExtractContent(page, false, 0);
    const int viewport_height = capture.viewport->at("height").get<int>();
    EXPECT_EQ(capture.pixels_above, 1000);
    EXPECT_EQ(capture.pixels_below, 4000 - 1000 - viewport_height);

    const HighlightBox box{100, 100, 200, 80};
    const Image drawn = Base64ToImage(DrawHighlight(capture, box));
    const Image overlaid = Base64ToImage(co_await HighlightAndScreenshot(page, {box}));
    EXPECT_EQ(drawn.width, overlaid.width);
    EXPECT_EQ(drawn.height, overlaid.height);
    if (drawn.width != overlaid.width || drawn.height != overlaid.height) co_return;
    int differing = 0;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x)
        differing += PixelAt(drawn, x, y) != PixelAt(overlaid, x, y);
    }
    EXPECT_EQ(differing, 0) << "the same red border on the same pixels";
    EXPECT_EQ(PixelAt(drawn, 101, 101), (std::array<int, 3>{255, 0, 0}));
  });
}

}  // namespace
}  // namespace vantrel
