// Browser sessions on real Chromium: context options, video, persistent
// profiles, closing, and the configuration errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "browser/batch_browser.h"
#include "browser/browser_names.h"
#include "browser/browser_session.h"
#include "browser/driver/driver.h"
#include "browser/driver/driver_error.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

using testing::TempFolder;
using testing::TestBrowserOptions;

// The search is not recursive, and the extension must match exactly, dot included.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder,
                                           const std::string& extension) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

// "<width>x<height>" of the first video stream, as ffprobe decodes it.
std::string ProbeVideoSize(const std::filesystem::path& video) {
  // stderr is folded into the output, so a failed probe leaves its error text in place of the size
  // and shows up in the comparison.
  const std::string command =
      "ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
      "-of csv=s=x:p=0 '" +
      video.string() + "' 2>&1";
  std::string output;
  // If popen fails, the output stays empty.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

// Returns what() of any std::exception the task throws, or an empty string on success. Other
// exception types still propagate.
std::string ErrorOf(Task<void> task) {
  try {
    RunToCompletion(std::move(task));
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "";
}

class SessionTest : public ::testing::Test {
 protected:
  testing::FixtureSiteProcess site_;
};

// Process ids of every live descendant of this process, read from /proc.
std::vector<int> DescendantPids() {
  std::map<int, std::vector<int>> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // Only all-digit names in /proc are processes.
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The command name sits in parentheses and may itself contain spaces or ')'. The last ')' is
    // therefore used, and the state and parent fields start two characters after it.
    const auto after_name = line.rfind(')');
    // A process that ended during the scan reads as an empty line and is skipped.
    if (after_name == std::string::npos) continue;
    std::istringstream fields(line.substr(after_name + 2));
    char state;
    int parent;
    if (fields >> state >> parent) children[parent].push_back(std::stoi(name));
  }
  // Depth-first walk from this process over the parent-to-children map. It collects children,
  // grandchildren and so on, but not this process itself.
  std::vector<int> found, pending{getpid()};
  while (!pending.empty()) {
    const int pid = pending.back();
    pending.pop_back();
    for (int child : children[pid]) {
      found.push_back(child);
      pending.push_back(child);
    }
  }
  return found;
}

std::string EnvironmentOf(int pid) {
  // environ is a NUL-separated list and is searched as raw bytes.
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string CommandOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string command(std::istreambuf_iterator<char>(file), {});
  // NULs become spaces so the command line prints readably and can be searched for words.
  std::replace(command.begin(), command.end(), '\0', ' ');
  return command;
}

// The page under test runs in the browser: no AI key may reach the driver or
// any browser process, whichever service it belongs to.
TEST_F(SessionTest, AiKeysStayOutOfTheDriverAndBrowserProcesses) {
  const char* const keys[] = {"ANTHROPIC_API_KEY", "OPENAI_API_KEY", "AZURE_OPENAI_API_KEY",
                              "GEMINI_API_KEY"};
  // The marker value is set in this process before anything starts, so child processes would
  // inherit it unless the launch strips these keys.
  for (const char* key : keys) setenv(key, "sk-vantrel-test-secret", 1);
  std::vector<int> processes;
  RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
    co_await session.CreateContext(TestBrowserOptions());
    auto page = co_await session.NewPage();
    co_await page->GoTo(site_.Url127() + "/long-page.html");
    // The snapshot is taken while the browser is still running, inside the session.
    processes = DescendantPids();
    int browsers = 0;
    for (int pid : processes) {
      const std::string environment = EnvironmentOf(pid);
      const std::string command = CommandOf(pid);
      EXPECT_EQ(environment.find("sk-vantrel-test-secret"), std::string::npos) << command;
      if (command.find("chromium") != std::string::npos) ++browsers;
      // The driver must still see other variables, so the keys are removed one by one rather than
      // the environment being emptied.
      if (command.find("run-driver") != std::string::npos) {
        EXPECT_NE(environment.find("PLAYWRIGHT_BROWSERS_PATH="), std::string::npos)
            << "the rest of the environment is inherited";
      }
    }
    EXPECT_GT(browsers, 0) << "the browser's processes were among those checked";
  }));
  // The variables are cleared again so they do not reach later tests.
  for (const char* key : keys) unsetenv(key);
  EXPECT_GT(processes.size(), 1u);
}

TEST_F(SessionTest, VideoRecordingLeavesOneDecodableVideoPerPageAtTheViewportSize) {
  TempFolder videos;
  BrowserOptions config = TestBrowserOptions();
  config.viewport_dims = {640, 360};
  config.record_video_path = videos.path();
  RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
    co_await session.CreateContext(config);
    EXPECT_TRUE(session.recording());
    for (int i = 0; i < 2; ++i) {
      auto page = co_await session.NewPage();
      co_await page->GoTo(site_.Url127() + "/long-page.html");
      co_await SleepFor(std::chrono::milliseconds(600));
      // Without a video the AbsolutePath call below would have nothing to call on, so the body
      // stops here.
      if (!page->page().Video()) {
        ADD_FAILURE() << "a recording context gives each page a video";
        co_return;
      }
      EXPECT_EQ(std::filesystem::path(page->page().Video()->AbsolutePath()).parent_path(),
                std::filesystem::absolute(videos.path()));
    }
  }));
  // The files are counted after the session has closed: one per page, each decodable at the
  // viewport size.
  const auto files = FilesIn(videos.path(), ".webm");
  ASSERT_EQ(files.size(), 2u);
  for (const auto& file : files) {
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(ProbeVideoSize(file), "640x360") << file;
  }
}

// Video is a convenience: a driver folder without ffmpeg records none, the
// sessions still capture pages, and the reason is said once for the process.
TEST_F(SessionTest, WithoutFfmpegSessionsCaptureWithoutVideoAndSayWhyOnce) {
  TempFolder browsers, videos;
  BrowserOptions config = TestBrowserOptions();
  // Pointing the browsers path at a fresh temporary folder leaves no ffmpeg to find.
  setenv("PLAYWRIGHT_BROWSERS_PATH", browsers.path().c_str(), 1);
  config.record_video_path = videos.path();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
      co_await session.CreateContext(config);
      EXPECT_FALSE(session.recording());
      auto page = co_await session.NewPage();
      co_await page->GoTo(site_.Url127() + "/long-page.html");
      EXPECT_FALSE(page->page().Video());
      EXPECT_EQ(session.VideoPath(*page), std::nullopt);
      const std::string shot = co_await page->Screenshot();
      EXPECT_FALSE(shot.empty()) << "the page is still captured";
    }));
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The variable is restored before any ASSERT, so an early return cannot leave it pointing at the
  // temporary folder.
  setenv("PLAYWRIGHT_BROWSERS_PATH", (WorkingPath() / "managed-browsers").c_str(), 1);
  const std::string line =
      "Video recording is off: there is no ffmpeg at " + browsers.path().string() + "/ffmpeg-";
  const auto first = said.find(line);
  ASSERT_NE(first, std::string::npos) << said;
  // Searching again from just past the first hit finds a second occurrence, if there is one.
  EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once: " << said;
  // The message also suggests the command that links a system ffmpeg into the folder.
  EXPECT_NE(said.find("ln -sf /usr/bin/ffmpeg " + browsers.path().string()), std::string::npos)
      << said;
  EXPECT_TRUE(FilesIn(videos.path(), ".webm").empty());
}

TEST_F(SessionTest, APersistentProfileClosesItsInitialPageAndDeletesThatPagesVideo) {
  TempFolder profile, videos;
  BrowserOptions config = TestBrowserOptions();
  config.user_data_path = profile.path() / "profile";
  config.record_video_path = videos.path();
  config.viewport_dims = {480, 320};
  std::string kept_video;
  std::vector<std::filesystem::path> deleted;
  RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
    const auto context = co_await session.CreateContext(config);
    // Right after CreateContext the profile already has one page of its own.
    EXPECT_EQ(context.Pages().size(), 1u) << "the profile's own page";
    auto page = co_await session.NewPage();
    co_await page->GoTo(site_.Url127() + "/target.html");
    EXPECT_EQ(context.Pages().size(), 1u);
    // After NewPage there is still one page, and it is the new one, so the profile's initial page
    // was closed.
    EXPECT_EQ(context.Pages().front().guid(), page->page().guid());
    kept_video = page->page().Video()->AbsolutePath();
    // The list is copied while the session is alive. The files are checked only after the session
    // has closed.
    deleted = session.videos_to_delete();
    co_await SleepFor(std::chrono::milliseconds(300));
  }));
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_NE(deleted[0], kept_video);
  EXPECT_FALSE(std::filesystem::exists(deleted[0]));
  EXPECT_TRUE(std::filesystem::exists(kept_video));
  EXPECT_EQ(FilesIn(videos.path(), ".webm").size(), 1u);
  // Only the initial page's video is deleted. The profile folder itself stays on disk.
  EXPECT_TRUE(std::filesystem::exists(profile.path() / "profile")) << "the profile folder stays";
}

TEST_F(SessionTest, CloseTwiceAndCloseOfAnEmptySessionAreHarmless) {
  RunToCompletion([&]() -> Task<void> {
    BrowserSession empty;
    // Closing a session that never created a context must not throw.
    co_await empty.Close();
    BrowserSession session;
    co_await session.CreateContext(TestBrowserOptions());
    auto page = co_await session.NewPage();
    const int pid = session.driver()->pid();
    EXPECT_GT(pid, 0);
    co_await session.Close();
    co_await session.Close();
    EXPECT_FALSE(session.context());
    EXPECT_FALSE(session.driver());
    // kill with signal 0 only checks for existence. A nonzero result means the driver process is
    // gone.
    EXPECT_NE(kill(pid, 0), 0) << "the session's own driver has ended";
  }());
}

TEST_F(SessionTest, ASharedDriverOutlivesItsSessionsAndServesOneAfterAnother) {
  RunToCompletion([&]() -> Task<void> {
    DriverHandle driver = co_await driver::Driver::Start();
    BrowserOptions config = TestBrowserOptions();
    // The session uses this driver instead of starting its own, so the caller owns and stops it.
    config.shared_driver = driver;
    for (int run = 0; run < 2; ++run) {
      co_await WithBrowserSession([&](BrowserSession& session) -> Task<void> {
        co_await session.CreateContext(config);
        auto page = co_await session.NewPage();
        auto [start, record] = co_await page->GoTo(site_.Url127() + "/target.html");
        EXPECT_TRUE(record.load_timing);
      });
      EXPECT_EQ(kill(driver->pid(), 0), 0) << "a caller's driver is never stopped by a session";
    }
    co_await driver->Stop();
    EXPECT_NE(kill(driver->pid(), 0), 0);
  }());
}

TEST_F(SessionTest, ABatchsSessionsShareOneBrowserEachInAContextOfItsOwn) {
  RunToCompletion([&]() -> Task<void> {
    Log log;
    BatchBrowser batch(TestBrowserOptions(), log);
    // Each call gives options for one session. Both sets point at the same browser and the same
    // driver.
    const BrowserOptions first_config = co_await batch.SessionOptions();
    const BrowserOptions second_config = co_await batch.SessionOptions();
    EXPECT_TRUE(first_config.shared_browser);
    EXPECT_EQ(first_config.shared_browser, second_config.shared_browser);
    EXPECT_EQ(first_config.shared_driver, second_config.shared_driver);
    const int driver_pid = first_config.shared_driver->pid();
    BrowserSession first, second;
    co_await first.CreateContext(first_config);
    co_await second.CreateContext(second_config);
    auto first_page = co_await first.NewPage();
    auto second_page = co_await second.NewPage();
    const std::string url = site_.Url127() + "/target.html";
    co_await first_page->GoTo(url);
    co_await second_page->GoTo(url);
    co_await first_page->Evaluate("() => { document.cookie = 'seen=1'; localStorage.seen = '1'; }");
    const json second_sees =
        co_await second_page->Evaluate("() => [document.cookie, localStorage.length]");
    // The second context sees neither the cookie nor the localStorage entry set in the first, so
    // each context is isolated.
    EXPECT_EQ(second_sees, json::array({"", 0}));
    int browsers = 0;
    for (const int pid : DescendantPids()) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto after_name = line.rfind(')');
      std::istringstream fields(line.substr(after_name + 2));
      char state;
      int parent;
      // This counts processes whose parent is the driver and whose command name starts with
      // "chrom". Exactly one means both contexts share one browser.
      if (fields >> state >> parent && parent == driver_pid &&
          line.find("(chrom") != std::string::npos)
        ++browsers;
    }
    EXPECT_EQ(browsers, 1);
    co_await first.Close();
    co_await second.Close();
    co_await batch.Close();
    // Closing the batch stops the driver it started for its sessions.
    EXPECT_NE(kill(driver_pid, 0), 0) << "the batch stops the driver it started";
  }());
}

TEST_F(SessionTest, ConfigurationErrorsLaunchNothing) {
  struct Case {
    std::optional<std::string> device;
    std::optional<std::string> browser;
    std::string message;
  };
  // In the third case the device is one the next test uses successfully, so the unsupported
  // browser name is what gets reported.
  const std::vector<Case> cases = {
      {"Nokia 3310", std::nullopt, "Unsupported device provided: Nokia 3310"},
      {std::nullopt, "opera", "Unsupported browser name provided: opera"},
      {"Pixel 7", "netscape", "Unsupported browser name provided: netscape"},
  };
  for (const Case& c : cases) {
    BrowserOptions config = TestBrowserOptions();
    config.as_device = c.device;
    config.browser_name = c.browser;
    // This stays -1 if CreateContext does not throw, which also fails the check below.
    int driver_pid = -1;
    EXPECT_EQ(ErrorOf([&]() -> Task<void> {
                BrowserSession session;
                try {
                  co_await session.CreateContext(config);
                } catch (...) {
                  EXPECT_FALSE(session.context());
                  // 0 stands for no driver left on the session after the failed check.
                  driver_pid = session.driver() ? session.driver()->pid() : 0;
                  throw;
                }
              }()),
              c.message);
    EXPECT_EQ(driver_pid, 0) << "the driver started for the check is stopped again";
  }
  // A second CreateContext on the same session must fail with exactly this message.
  EXPECT_EQ(ErrorOf([]() -> Task<void> {
              co_await WithBrowserSession([](BrowserSession& session) -> Task<void> {
                co_await session.CreateContext(TestBrowserOptions());
                co_await session.CreateContext(TestBrowserOptions());
              });
            }()),
            "Trying to call CreateCtx on already created QuaveBrowser_async.");
}

TEST_F(SessionTest, AnExplicitExecutableThatFailsIsReportedAsItIsWithoutAnInstall) {
  BrowserOptions config = TestBrowserOptions();
  // With an explicit executable that does not exist, the error must name that path and must not
  // mention an installation.
  config.executable_path = "/nonexistent/chromium";
  const std::string message = ErrorOf(WithBrowserSession(
      [&](BrowserSession& session) -> Task<void> { co_await session.CreateContext(config); }));
  EXPECT_NE(message.find("/nonexistent/chromium"), std::string::npos) << message;
  EXPECT_EQ(message.find("installation"), std::string::npos) << message;
}

TEST_F(SessionTest, UserAgentDeviceViewportHeadersAndCookiesReachThePage) {
  struct Case {
    std::optional<std::string> device;
    std::optional<std::string> user_agent;
    std::optional<std::pair<int, int>> viewport;
    std::string expected_agent_part;
    std::pair<int, int> expected_viewport;
  };
  // The cases cover the default 1280x720 viewport, an explicit viewport, a device's own agent and
  // 412x839 size, and an explicit agent and viewport that override a device's.
  const std::vector<Case> cases = {
      {std::nullopt, "Explicit Agent/1.0", std::nullopt, "Explicit Agent/1.0", {1280, 720}},
      {std::nullopt,
       std::nullopt,
       std::pair{900, 700},
       std::string(DEFAULT_USER_AGENT),
       {900, 700}},
      {"Pixel 7", std::nullopt, std::nullopt, "Pixel 7", {412, 839}},
      {"Pixel 7", "Explicit Agent/2.0", std::pair{500, 400}, "Explicit Agent/2.0", {500, 400}},
  };
  for (const Case& c : cases) {
    BrowserOptions config = TestBrowserOptions();
    config.browser_name = "chromium";
    config.as_device = c.device;
    config.user_agent = c.user_agent;
    config.viewport_dims = c.viewport;
    config.headers = {{"X-Vantrel-Test", "header value"}};
    config.cookies =
        json::array({{{"name", "flavour"}, {"value", "oat"}, {"url", site_.Url127()}}});
    RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
      co_await session.CreateContext(config);
      auto page = co_await session.NewPage();
      co_await page->GoTo(site_.Url127() + "/echo");
      // The echo page's body text is parsed as JSON. Its "headers" object holds the request
      // headers the page was loaded with.
      const json echo =
          json::parse((co_await page->Evaluate("document.body.innerText")).get<std::string>());
      const std::string agent = echo["headers"].value("User-Agent", "");
      EXPECT_NE(agent.find(c.expected_agent_part), std::string::npos) << agent;
      // With neither an agent nor a device, the agent must be exactly the default, not merely
      // contain it.
      if (!c.user_agent && !c.device) EXPECT_EQ(agent, DEFAULT_USER_AGENT);
      EXPECT_EQ(echo["headers"].value("X-Vantrel-Test", ""), "header value");
      // The cookie set on the context for the site's URL must arrive with the request.
      EXPECT_NE(echo["headers"].value("Cookie", "").find("flavour=oat"), std::string::npos);
      const auto box = co_await page->ViewportBox();
      EXPECT_EQ(std::make_pair(box[2], box[3]), c.expected_viewport)
          << c.device.value_or("no device");
    }));
  }
}

TEST_F(SessionTest, AWindowPositionIsPassedToChromium) {
  BrowserOptions config = TestBrowserOptions();
  // Fractional positions reach the page as whole pixels: 10.9 and 20.2 become 10 and 20.
  config.window_pos = {10.9, 20.2};
  RunToCompletion(WithBrowserSession([&](BrowserSession& session) -> Task<void> {
    co_await session.CreateContext(config);
    auto page = co_await session.NewPage();
    co_await page->GoTo(site_.Url127() + "/target.html");
    EXPECT_EQ(co_await page->Evaluate("[window.screenX, window.screenY]"), json({10, 20}))
        << "truncated";
  }));
}

}  // namespace
}  // namespace vantrel
