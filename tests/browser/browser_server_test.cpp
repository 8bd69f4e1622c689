// Sessions on a browser server started through the pinned driver package:
// the server's browser captures and records, its videos come home through
// the connection, and an endpoint that cannot serve fails at once, clearly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "browser/browser_session.h"
#include "browser/driver/driver.h"
#include "support/base64.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/browser_server_process.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::BrowserServerProcess;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempFolder;
using testing::TestBrowserOptions;

// Each test gets its own fixture site process and browser server process. ServerOptions is the
// usual headless test setup with ws_endpoint pointed at that server.
class BrowserServerTest : public ::testing::Test {
 protected:
  BrowserOptions ServerOptions() const {
    BrowserOptions config = TestBrowserOptions();
    config.ws_endpoint = server_.endpoint();
    return config;
  }

  testing::FixtureSiteProcess site_;
  BrowserServerProcess server_;
};

// Both sessions must report a remote driver, load the fixture page and return a PNG screenshot.
// Each must also end with a video in the local folder, while the server's own copy is gone.
TEST_F(BrowserServerTest, TheServersBrowserCapturesAndItsVideosLandInTheVideoFolder) {
  TempFolder videos;
  BrowserOptions config = ServerOptions();
  // The first run uses a small fixed viewport. The second run replaces it with device emulation.
  config.viewport_dims = {640, 360};
  config.record_video_path = videos.path();
  std::vector<fs::path> local_videos, server_videos;
  // Two sessions one after the other: closing one leaves the server's browser to the
  // next. The second emulates a device, whose settings the local driver knows.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) {
      config.as_device = "Pixel 7";
      config.viewport_dims.reset();
    }
    RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
      co_await session.CreateContext(config);
      // remote() reports that this session drives the server's browser rather than one it launched
      // itself.
      EXPECT_TRUE(session.driver()->remote());
      auto page = co_await session.NewPage();
      co_await page->GoTo(site_.Url127() + "/target.html");
      const json text = co_await page->Evaluate("() => document.body.innerText");
      EXPECT_THAT(text.get<std::string>(), HasSubstr("arrived"));
      const json agent = co_await page->Evaluate("() => navigator.userAgent");
      // The device's user agent shows up only in the emulating run.
      EXPECT_EQ(agent.get<std::string>().find("Pixel 7") != std::string::npos, run == 1) << agent;
      // The screenshot comes back as base64, and the decoded bytes must start with the PNG
      // signature.
      const std::string png = Base64Decode(co_await page->Screenshot());
      EXPECT_TRUE(png.starts_with("\x89PNG")) << png.substr(0, 8);
      // The pause leaves the recording time to capture frames before the page closes.
      co_await SleepFor(std::chrono::milliseconds(600));
      const auto video = session.VideoPath(*page);
      // A recording context has to give both a local video path and a server-side video object;
      // without them there is nothing to compare.
      if (!video || !page->page().Video()) {
        ADD_FAILURE() << "a recording context gives the page a video";
        co_return;
      }
      local_videos.push_back(*video);
      server_videos.push_back(page->page().Video()->AbsolutePath());
    }));
  }
  ASSERT_EQ(local_videos.size(), 2u);
  for (std::size_t i = 0; i < local_videos.size(); ++i) {
    // The local copy sits in the configured folder, made absolute, while the server wrote into a
    // folder of its own.
    EXPECT_EQ(local_videos[i].parent_path(), fs::absolute(videos.path()));
    EXPECT_NE(server_videos[i].parent_path(), fs::absolute(videos.path()))
        << "the server records into its own folder";
    ASSERT_TRUE(fs::exists(local_videos[i])) << local_videos[i];
    EXPECT_GT(fs::file_size(local_videos[i]), 0u);
    EXPECT_FALSE(fs::exists(server_videos[i])) << "fetched videos leave the server";
  }
}

// Four endpoints that cannot serve: a closed port, the same port behind credentials, a plain web
// server and a server running a different engine. Each must fail with a message naming the
// endpoint and the reason, and in under 15 seconds.
TEST_F(BrowserServerTest, AnEndpointThatCannotServeFailsAtOnceNamingItAndTheReason) {
  const int closed = testing::ClosedLoopbackPort();
  const std::string refused = "ws://127.0.0.1:" + std::to_string(closed) + "/browser";
  struct Case {
    std::string name;
    std::string endpoint;
    std::optional<std::string> browser_name;
    std::vector<std::string> says;
    std::vector<std::string> never_says;
  };
  const Case cases[] = {
      {"a closed port",
       refused,
       {},
       {"Cannot connect to the browser server at " + refused + ": ", "ECONNREFUSED"},
       {}},
      {"a closed port behind credentials",
       "ws://grid-user:pa55word@127.0.0.1:" + std::to_string(closed) + "/browser?token=s3cret",
       {},
       {"Cannot connect to the browser server at " + refused + " (credentials hidden): "},
       {"pa55word", "s3cret", "grid-user"}},
      {"a web server that is no browser server",
       "ws://127.0.0.1:" + std::to_string(site_.port()) + "/",
       {},
       {"Cannot connect to the browser server at ws://127.0.0.1:" + std::to_string(site_.port()) +
        "/: "},
       {}},
      {"another engine than the server's",
       server_.endpoint(),
       "firefox",
       {"The browser server at " + server_.endpoint() + " runs chromium, not firefox."},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserOptions config = TestBrowserOptions();
    config.ws_endpoint = c.endpoint;
    config.browser_name = c.browser_name;
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    // If nothing throws, message stays empty and the "says" checks fail.
    try {
      RunToCompletion(WithBrowserSession(
          [&](BrowserSession& session) -> Task<void> { co_await session.CreateContext(config); }));
    } catch (const std::exception& failure) {
      message = failure.what();
    }
    const auto took = std::chrono::steady_clock::now() - start;
    for (const auto& text : c.says) EXPECT_THAT(message, HasSubstr(text));
    for (const auto& text : c.never_says) EXPECT_THAT(message, Not(HasSubstr(text)));
    EXPECT_LT(took, std::chrono::seconds(15)) << "one attempt, no retry loop";
  }
}

}  // namespace
}  // namespace vantrel
