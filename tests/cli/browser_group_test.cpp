/*
 * Checks how the browser option group turns command-line words and a configuration object into
 * BrowserOptions. Parse builds a CLI11 app with the base and browser groups and parses the words
 * into a CommandLine. The fixture's Extract adds an install folder under a temporary folder, wraps
 * the configuration under "browser_cfg" and calls browser_group::Extract, and FailureOf returns
 * the message of any Error that call throws. The fixture clears DISPLAY before each case and
 * restores a saved value afterwards, so only the viewport test, which starts its own Xvfb through
 * VirtualDisplay, runs with a screen.
 */
#include "cli/browser_group.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "browser/install.h"
#include "cli/base_group.h"
#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// A command with the base group and the whole browser group, parsed from words.
struct Parsed {
  // Held on the heap so the CommandLine that GetParser was given a reference to keeps one address
  // when Parsed is returned from Parse.
  std::unique_ptr<CommandLine> line = std::make_unique<CommandLine>();
  ordered_json cfg;
};

Parsed Parse(std::vector<std::string> words, const ordered_json& cfg = ordered_json::object()) {
  CLI::App app("test");
  Parsed parsed;
  base_group::GetParser(app, *parsed.line);
  browser_group::GetParser(app, *parsed.line);
  // CLI11's vector overload of parse takes the arguments last-first, so the words are reversed
  // before parsing.
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  app.parse(reversed);
  // The configuration is only stored here; Parse never reads it, and the fixture's Extract hands
  // it to Configuration.
  parsed.cfg = cfg;
  return parsed;
}

// Passed to posix_spawnp so Xvfb inherits this process's environment.
extern "C" char** environ;

// A virtual X display of the given size for one test, on a free display number.
class VirtualDisplay {
 public:
  VirtualDisplay(int width, int height) {
    int fds[2];
    // If the pipe cannot be made, the name stays empty and pid_ stays -1, so callers skip and the
    // destructor does nothing.
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    // With -displayfd, Xvfb picks an unused display number itself and writes it to the given
    // descriptor; -nolisten tcp turns off TCP listening. The screen string is WIDTHxHEIGHTx24,
    // e.g. 1920x1200x24.
    std::vector<std::string> words = {"Xvfb", "-displayfd", fd,          "-screen",
                                      "0",    screen,       "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only the write end, and its stderr goes to /dev/null so the server's log
    // does not mix with test output.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A failed spawn sets pid_ to -1, which both stops the read loop and makes the destructor skip
    // kill and waitpid.
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's copy of the write end lets read return end-of-file if Xvfb exits
    // without writing a number, since no other open copy in this process keeps the pipe alive.
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    // Reads one character at a time up to the newline, waiting at most 10 seconds for each; a
    // timeout, error or end-of-file stops early and keeps whatever characters were read.
    while (pid_ > 0 && poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    // The name takes the X form, e.g. ":99"; with nothing read it stays empty.
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    // SIGTERM followed by waitpid, so the server is gone and reaped before the next case starts
    // another.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class BrowserGroupTest : public ::testing::Test {
 protected:
  // Every case keeps its install folder and profile folders in a temporary folder,
  // and runs without a display unless it sets one.
  void SetUp() override {
    // DISPLAY is saved only when it is set, and TearDown restores only that saved value.
    if (const char* display = std::getenv("DISPLAY")) saved_display_ = display;
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    if (saved_display_) setenv("DISPLAY", saved_display_->c_str(), 1);
  }

  // (video recording disabled, the record)
  std::pair<bool, BrowserOptions> Extract(std::vector<std::string> words,
                                          ordered_json browser_cfg = ordered_json::object(),
                                          bool debug = false) {
    // Every call points the install folder into the temporary folder, so Extract's side effects on
    // the install path stay inside it.
    words.push_back("--browser-install-path");
    words.push_back((dir_.path() / "browsers").string());
    // The browser options live under the browser_cfg key, as the full key paths in the type-error
    // messages show.
    ordered_json cfg = {{"browser_cfg", std::move(browser_cfg)}};
    Parsed parsed = Parse(words, cfg);
    BrowserOptions browser =
        browser_group::Extract(parsed.line->browser, Configuration(parsed.cfg), debug);
    return {browser.disable_video, browser};
  }

  std::string FailureOf(std::vector<std::string> words,
                        ordered_json browser_cfg = ordered_json::object()) {
    // Only Error is caught; any other exception type escapes this call and fails the test.
    try {
      Extract(std::move(words), std::move(browser_cfg));
    } catch (const Error& e) {
      return e.what();
    }
    return "(no failure)";
  }

  testing::TempDir dir_;
  std::optional<std::string> saved_display_;
};

TEST_F(BrowserGroupTest, HeadlessComesFromTheSwitchOrTheConfiguration) {
  struct Case {
    std::vector<std::string> words;
    ordered_json browser_cfg;
    bool headless;
  };
  // The --headless switch wins even over a configured false, and a null or absent configuration
  // value means not headless.
  const Case cases[] = {
      {{}, {{"headless", true}}, true},
      {{"--headless"}, {{"headless", false}}, true},
      {{}, {{"headless", nullptr}}, false},
      {{}, ordered_json::object(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Extract(c.words, c.browser_cfg).second.headless, c.headless) << c.browser_cfg.dump();
  }
}

TEST_F(BrowserGroupTest, CommandLineHeadersReplaceConfigurationHeadersOfTheSameName) {
  // "X-Test: 1" replaces the configured "0" while the unrelated "A" stays. Blanks after the colon
  // are dropped but trailing ones are kept, so "Trail:kept  " gives "kept  ".
  auto [video_off, config] = Extract({"--header", "X-Test: 1", "--header", "Trail:kept  "},
                                     {{"headers", {{"X-Test", "0"}, {"A", "b"}}}});
  EXPECT_FALSE(video_off);
  EXPECT_EQ(config.headers,
            (std::map<std::string, std::string>{{"A", "b"}, {"Trail", "kept  "}, {"X-Test", "1"}}));
  // Of two command-line headers with one name, the later one is kept.
  EXPECT_EQ(Extract({"--header", "X: 1", "--header", "X: 2"}).second.headers.at("X"), "2");
}

TEST_F(BrowserGroupTest, InvalidValuesFailWithMessagesThatRepeatThem) {
  struct Case {
    std::vector<std::string> words;
    ordered_json browser_cfg;
    std::string message;
  };
  // Header names with a blank, empty header values, viewports that are not two whole numbers split
  // by a comma, a single window coordinate, and configuration values of the wrong JSON type each
  // fail. Type errors name the full key path and the kind of value found.
  const Case cases[] = {
      {{"--header", "NoColon"}, {}, "Invalid header provided: NoColon"},
      {{"--header", "Bad Name: v"}, {}, "Invalid header provided: Bad Name: v"},
      {{"--header", "Empty:"}, {}, "Invalid header provided: Empty:"},
      {{"--viewport-dims", "1280,720,1"}, {}, "Invalid viewport dimensions provided: 1280,720,1"},
      {{"--viewport-dims", "1280x720"}, {}, "Invalid viewport dimensions provided: 1280x720"},
      {{"--viewport-dims", "1280.5,720"}, {}, "Invalid viewport dimensions provided: 1280.5,720"},
      {{}, {{"viewport_dims", "wide"}}, "Invalid viewport dimensions provided: wide"},
      {{"--window-pos", "10"}, {}, "Invalid window position provided: 10"},
      {{}, {{"headers", "X: 1"}}, "Config file headers is not valid; dict: \"X: 1\""},
      {{},
       {{"headless", "true"}},
       "Configuration key \"browser_cfg.headless\" must be true or false, not a string."},
      {{},
       {{"viewport_dims", {1280, 720}}},
       "Configuration key \"browser_cfg.viewport_dims\" must be a string, not an array."},
      {{},
       {{"browser_executable", 7}},
       "Configuration key \"browser_cfg.browser_executable\" must be a string, not a number."},
      {{},
       {{"cookies", {{"name", "a"}}}},
       "Config cookie data \"cookies\" is not a valid list or null: {\"name\":\"a\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureOf(c.words, c.browser_cfg), c.message);
}

TEST_F(BrowserGroupTest, ABrowserServerNeedsAWebSocketAddressAndNoLocalProfile) {
  const std::string invalid =
      "Invalid browser server endpoint provided (a ws:// or wss:// address is needed): ";
  struct Case {
    std::vector<std::string> words;
    ordered_json browser_cfg;
    std::optional<std::string> endpoint;  // none: fails with `message`
    std::string message;
  };
  const Case cases[] = {
      {{"--browser-ws-endpoint", "ws://127.0.0.1:3000/abc"}, {}, "ws://127.0.0.1:3000/abc", ""},
      {{},
       {{"browser_ws_endpoint", "wss://grid.example.com/pw?token=t"}},
       "wss://grid.example.com/pw?token=t",
       ""},
      {{"--browser-ws-endpoint", "WS://127.0.0.1:3000/"}, {}, "WS://127.0.0.1:3000/", ""},
      {{"--browser-ws-endpoint", "ws://127.0.0.1:1/"},
       {{"browser_ws_endpoint", "ws://elsewhere:2/"}},
       "ws://127.0.0.1:1/",
       ""},
      {{}, {{"browser_ws_endpoint", nullptr}}, std::nullopt, "(no failure)"},
      {{"--browser-ws-endpoint", "http://127.0.0.1:3000/"},
       {},
       {},
       invalid + "http://127.0.0.1:3000/"},
      {{"--browser-ws-endpoint", "/tmp/browser.sock"}, {}, {}, invalid + "/tmp/browser.sock"},
      {{"--browser-ws-endpoint", "ws:///no-host"}, {}, {}, invalid + "ws:///no-host"},
      {{}, {{"browser_ws_endpoint", ""}}, {}, invalid},
      {{"--browser-ws-endpoint", "ws://127.0.0.1:3000/", "--user-data-path",
        (dir_.path() / "profile").string()},
       {},
       {},
       "A browser session folder (user_data_path) cannot be used with a browser server "
       "(browser_ws_endpoint): the server's browser has no access to it."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words) + c.browser_cfg.dump());
    // A case with an expected address compares it; the "(no failure)" marker means Extract
    // succeeds with no address set; any other case must fail with its message.
    if (c.endpoint) {
      EXPECT_EQ(Extract(c.words, c.browser_cfg).second.ws_endpoint, c.endpoint);
    } else if (c.message == "(no failure)") {
      EXPECT_FALSE(Extract(c.words, c.browser_cfg).second.ws_endpoint);
    } else {
      EXPECT_EQ(FailureOf(c.words, c.browser_cfg), c.message);
    }
  }
}

TEST_F(BrowserGroupTest, PairsAcceptBlanksButNothingElse) {
  // Blanks around each number are allowed, and negative and zero values pass. The parser itself
  // throws std::invalid_argument, while through Extract the same kind of input comes back as an
  // Error with the "Invalid viewport dimensions" message.
  EXPECT_EQ(browser_group::ParseDimensions(" 1280, 720"), std::make_pair(1280, 720));
  EXPECT_EQ(browser_group::ParseDimensions("-5,0"), std::make_pair(-5, 0));
  // Rejected: empty parts, more or fewer than two parts, another separator, letters, fractions and
  // a blank inside a number.
  for (const char* bad : {"", ",", "1,", "1,2,3", "1;2", "a,b", "1.0,2", "1 2,3"}) {
    EXPECT_THROW(browser_group::ParseDimensions(bad), std::invalid_argument) << bad;
  }
  EXPECT_EQ(Extract({"--viewport-dims", " 1280, 720"}).second.viewport_dims,
            std::make_pair(1280, 720));
  // window_pos is read as a pair of doubles, so "5,6" gives (5.0, 6.0).
  EXPECT_EQ(Extract({}, {{"window_pos", "5,6"}}).second.window_pos, std::make_pair(5.0, 6.0));
}

TEST_F(BrowserGroupTest, ADeviceDropsTheViewportAndNoDisplayGivesNone) {
  // A named device discards an explicit viewport, and with DISPLAY cleared and no device there is
  // no viewport at all.
  auto device = Extract({"--as-device", "iPhone 13", "--viewport-dims", "800,600"}).second;
  EXPECT_EQ(device.as_device, "iPhone 13");
  EXPECT_FALSE(device.viewport_dims);
  EXPECT_FALSE(Extract({}).second.viewport_dims);
}

TEST_F(BrowserGroupTest, TheDefaultViewportFollowsTheScreenHeight) {
  struct Case {
    int width, height;
    std::pair<int, int> viewport;
    bool announced;
  };
  // A screen 1024 or 1080 pixels high gets a 1280x720 viewport and the resize message, even at
  // width 1280; only the 1200-high screen keeps 1920x1080 and prints nothing.
  for (const Case& c : {Case{1280, 1024, {1280, 720}, true}, Case{1920, 1080, {1280, 720}, true},
                        Case{1920, 1200, {1920, 1080}, false}}) {
    VirtualDisplay display(c.width, c.height);
    // Without Xvfb the display has no name, and GTEST_SKIP ends the whole test, not only this
    // case.
    if (display.name().empty()) GTEST_SKIP() << "Xvfb is not available";
    setenv("DISPLAY", display.name().c_str(), 1);
    ::testing::internal::CaptureStdout();
    // debug is passed as true while stdout is captured, and the resize message is then searched
    // for in that output.
    auto config = Extract({}, ordered_json::object(), true).second;
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(config.viewport_dims, c.viewport) << c.height;
    EXPECT_EQ(out.find("Resizing default viewport to 720p; screen too small for 1080p") !=
                  std::string::npos,
              c.announced)
        << c.height;
  }
}

TEST_F(BrowserGroupTest, ConfigurationCookiesComeBeforeFileCookies) {
  testing::WriteFile(dir_.path() / "cookies.json",
                     R"([{"name": "file", "value": "2", "url": "http://x"}])");
  auto config = Extract({"--cookie-file", (dir_.path() / "cookies.json").string()},
                        {{"cookies", {{{"name", "config"}, {"value", "1"}, {"url", "http://x"}}}}})
                    .second;
  ASSERT_TRUE(config.cookies);
  ASSERT_EQ(config.cookies->size(), 2u);
  EXPECT_EQ((*config.cookies)[0]["name"], "config");
  EXPECT_EQ((*config.cookies)[1]["name"], "file");
  // The configuration names the cookie file under "cookie_path".
  EXPECT_EQ(Extract({}, {{"cookie_path", (dir_.path() / "cookies.json").string()}})
                .second.cookies->size(),
            1u);
  // A null cookies value yields an empty array rather than no cookies.
  EXPECT_EQ(Extract({}, {{"cookies", nullptr}}).second.cookies, json::array());
}

TEST_F(BrowserGroupTest, BadCookieFilesFailWithTheirPath) {
  fs::path missing = dir_.path() / "missing.json";
  // The missing path and the file that holds an object instead of a list each fail, with the path
  // in the message.
  EXPECT_EQ(FailureOf({"--cookie-file", missing.string()}),
            "Cookie file path provided but does not exist or is not a file: " + missing.string());
  testing::WriteFile(dir_.path() / "object.json", R"({"name": "a"})");
  EXPECT_EQ(FailureOf({"--cookie-file", (dir_.path() / "object.json").string()}),
            "Cookie data loaded from file is not valid; requires list: {\"name\":\"a\"}\npath: " +
                (dir_.path() / "object.json").string());
}

TEST_F(BrowserGroupTest, TheProfileFolderIsCreatedAndMustBeAFolder) {
  fs::path profile = dir_.path() / "profile";
  // A missing profile folder is created by Extract.
  auto config = Extract({"--user-data-path", profile.string()}).second;
  EXPECT_EQ(config.user_data_path, profile);
  EXPECT_TRUE(fs::is_directory(profile));

  testing::WriteFile(dir_.path() / "file", "x");
  // An existing plain file at the profile path fails instead of being replaced.
  EXPECT_EQ(
      FailureOf({}, {{"user_data_path", (dir_.path() / "file").string()}}),
      "Browser session storage exists but not a directory.\n" + (dir_.path() / "file").string());
}

TEST_F(BrowserGroupTest, SetsTheInstallFolderAndReadsTheRemainingFields) {
  // The --browser option beats the configured "webkit", and disable_video_recording set to true
  // turns video off and leaves record_video_path unset.
  auto [video_off, config] = Extract({"--browser", "firefox", "--user-agent", "UA/1"},
                                     {{"disable_video_recording", true},
                                      {"browser_executable", "/usr/bin/chromium"},
                                      {"browser", "webkit"}});
  EXPECT_TRUE(video_off);
  EXPECT_EQ(config.browser_name, "firefox");
  EXPECT_EQ(config.user_agent, "UA/1");
  EXPECT_EQ(config.executable_path, fs::path("/usr/bin/chromium"));
  EXPECT_FALSE(config.record_video_path);
  // Extract also sets the process-wide install path and PLAYWRIGHT_BROWSERS_PATH to the folder,
  // and creates the folder.
  EXPECT_EQ(InstallPath(), dir_.path() / "browsers");
  EXPECT_EQ(std::string(std::getenv("PLAYWRIGHT_BROWSERS_PATH")),
            (dir_.path() / "browsers").string());
  EXPECT_TRUE(fs::is_directory(dir_.path() / "browsers"));
  // A configuration value of --browser is passed on unchecked; the parser checks the option.
  EXPECT_EQ(Extract({}, {{"browser", "opera"}}).second.browser_name, "opera");
  // Parse is called directly here, so the parser's validation error reaches EXPECT_THROW with no
  // FailureOf around it.
  EXPECT_THROW(Parse({"--browser", "opera"}), CLI::ValidationError);
}

}  // namespace
}  // namespace vantrel
