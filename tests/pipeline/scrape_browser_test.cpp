// The scrape phase with real Chromium through the real driver against the
// fixture website, the fake AI answering the loading check: the profile
// copy, the replay video and the files of a scrape run folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "ai/request.h"
#include "browser/driver/driver.h"
#include "page/page_data.h"
#include "pipeline/scrape.h"
#include "support/cleanup.h"
#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/entry_names.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Builds a fake AI rule that answers any prompt containing the loading-check question with "not
// loading" and a 0.25 s wait. Most tests put it first so the loading check passes without delay.
ordered_json PageIsReady() {
  return {{"match", "Decide whether the page is still loading"},
          {"answer", {{"is_loading", false}, {"reason", "content shown"}, {"wait_time", 0.25}}}};
}

// Every entry below folder (links not followed) with its size or link target.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  // Maps each path, relative to the folder, to a description. A regular file maps to its whole
  // content, so two trees compare equal only when every file's bytes match.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    // The link test comes first because is_regular_file follows the link. The SingletonLock link
    // points at a name that does not exist, so without this order it would be recorded as "folder"
    // and its target would go unchecked.
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      tree[name] = ReadFile(entry.path());
    } else {
      tree[name] = "folder";
    }
  }
  return tree;
}

// The test browser, recording no video.
BrowserOptions WithoutVideo() {
  // Starts from the shared test browser options and changes only video, so these captures write no
  // replay file.
  BrowserOptions browser = TestBrowserOptions();
  browser.disable_video = true;
  return browser;
}

// Runs the phase on a driver of its own, stopped afterwards.
PageData RunPhase(ScrapePhaseOptions options, Log& log) {
  // Drives the coroutine to its end on this thread. The phase is given a freshly started driver
  // through shared_driver, and the second lambda passed to Finally stops that driver after the
  // phase.
  return RunToCompletion([&]() -> Task<PageData> {
    DriverHandle driver = co_await driver::Driver::Start();
    options.browser.shared_driver = driver;
    co_return co_await Finally([&] { return RunScrapePhase(std::move(options), log); },
                               [&]() -> Task<void> {
                                 co_await driver->Stop();
                                 driver.reset();  // its pipes belong to this loop
                               });
  }());
}

TEST(ScrapeBrowserTest, ExecCapturesOnACopyOfTheProfileAndKeepsTheVideo) {
  // The profile is checked before and after, so a capture that wrote into it, or moved its lock
  // link, would fail the Tree comparison.
  FixtureSiteProcess site;
  FakeAiClient ai({PageIsReady()});
  TempDir run, profile_root;
  const fs::path profile = profile_root.path() / "profile";
  fs::create_directories(profile / "Default");
  WriteFile(profile / "Default" / "marker.txt", "kept as it is");
  // A browser profile's lock link points at a host-and-pid name, not a file.
  fs::create_symlink("somehost-12345", profile / "SingletonLock");
  // The snapshot is taken after the dangling lock link exists, so the later comparison also proves
  // the link and its target were left alone.
  const auto profile_before = Tree(profile);
  // The phase copies the profile into the scratch folder, which has to exist beforehand. The test
  // later requires it to be empty again.
  fs::create_directories(run.path() / "scratch");

  // Unlike WithoutVideo, these options keep video on, which is why scrape_replay.mp4 is expected
  // among the run files.
  BrowserOptions config = TestBrowserOptions();
  config.user_data_path = profile;
  config.viewport_dims = {800, 600};
  RecordingLog log;
  const std::string url = site.Url127() + "/target.html";
  PageData page_data = RunPhase({.browser = config,
                                 .out_dir = run.path(),
                                 .scratch_dir = run.path() / "scratch",
                                 .url = url,
                                 .ai = ai.Context()},
                                log);

  EXPECT_EQ(page_data.url, url);
  EXPECT_FALSE(page_data.screenshot.value().empty());
  EXPECT_FALSE(page_data.full_screenshot.value().empty());
  // ElementsAre demands exactly these lines in this order. An extra or reordered log line, even a
  // warning, fails the test.
  EXPECT_THAT(
      log.lines,
      ElementsAre("Creating copy of browser session data.", "Launching browser.",
                  "Extracting page data.", "Attempting to check if the page is still loading...",
                  "Accessibility rule checks: 2 rules violated.", "Content extraction complete.",
                  "Cleaned up browser session data."));
  // Tree includes file contents and the link target, so this covers marker.txt and SingletonLock.
  EXPECT_EQ(Tree(profile), profile_before) << "the configured profile is never used";
  EXPECT_TRUE(fs::is_empty(run.path() / "scratch")) << "the copy is gone";
  // The page has no main landmark: two rules fail, each with its screenshot.
  EXPECT_THAT(EntryNames(run.path()),
              ElementsAre("axe_results.json", "browser.json", "rule_screenshots",
                          "scrape_replay.mp4", "scratch"));
  // Rule screenshots carry a two-digit index before the rule name, so names sort in the order the
  // violations were found.
  EXPECT_THAT(EntryNames(run.path() / "rule_screenshots"),
              ElementsAre("00-landmark-one-main.png", "01-region.png"));
  EXPECT_GT(fs::file_size(run.path() / "scrape_replay.mp4"), 0u);
}

// These texts are matched against the prompts the phase sends, so the fake can answer the loading
// check and the cookie question separately.
constexpr const char* LOADING_PROMPT = "Decide whether the page is still loading";
constexpr const char* COOKIE_PROMPT = "Does it show a cookie consent dialog or banner?";

// Builds a rule that makes the fake AI answer a matching prompt with an HTTP error status instead
// of a body.
ordered_json Status(const char* match, int status) {
  return {{"match", match}, {"status", status}};
}

// Keeps only lines that begin with "WARNING: ", in log order, so tests can compare the warnings
// alone.
std::vector<std::string> Warnings(const std::vector<std::string>& lines) {
  std::vector<std::string> warnings;
  for (const auto& line : lines) {
    if (line.starts_with("WARNING: ")) warnings.push_back(line);
  }
  return warnings;
}

// The rule checks follow the capture: on a page whose policy forbids
// scripts and on one that owns a global named like the engine they still
// run, and turned off they leave no file.
TEST(ScrapeBrowserTest, RuleChecksFollowTheCaptureAndNeverCostIt) {
  FixtureSiteProcess site;
  struct Case {
    std::string path;
    bool rule_checks;
    bool results;
    std::vector<std::string> warnings;
  };
  // The first two cases keep rule checks on. The third turns them off on a page that has
  // violations, so an absent axe_results.json there shows the switch, not a clean page.
  const Case cases[] = {
      {"/rules/csp.html", true, true, {}},
      // The engine runs in a world of its own, where the page's `axe` is not.
      {"/rules/hidden-engine.html", true, true, {}},
      {"/rules/violations.html", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FakeAiClient ai({PageIsReady()});
    TempDir run;
    fs::create_directories(run.path() / "scratch");
    RecordingLog log;
    // Each case gets its own fake AI, run folder and log, so one case's answers or files cannot
    // leak into the next.
    PageData page_data = RunPhase({.browser = WithoutVideo(),
                                   .out_dir = run.path(),
                                   .scratch_dir = run.path() / "scratch",
                                   .url = site.Url127() + c.path,
                                   .rule_checks = c.rule_checks,
                                   .ai = ai.Context()},
                                  log);
    EXPECT_FALSE(page_data.screenshot.value().empty());
    // A non-empty element map shows the capture itself succeeded even where the page's policy
    // forbids scripts.
    EXPECT_FALSE(page_data.dom_content.value()["map"].empty());
    EXPECT_EQ(fs::exists(run.path() / "axe_results.json"), c.results);
    // Every case expects no warnings, so the rule engine neither fails nor complains on these
    // pages.
    EXPECT_EQ(Warnings(log.lines), c.warnings);
    EXPECT_TRUE(log.Wrote("Content extraction complete."));
  }
}

// A page the user's visitors would see is captured whatever went wrong
// around it; each thing that went wrong is one warning.
TEST(ScrapeBrowserTest, ErrorPagesAndAiChecksThatCouldNotRunStillGiveACaptureWithAWarning) {
  FixtureSiteProcess site;
  struct Case {
    std::string name;
    std::string path;
    std::vector<ordered_json> rules;
    bool accept_cookies;
    std::string page_text;
    std::vector<std::string> warnings;  // each the start of one warning line, in order
  };
  // Both error-page cases answer only the loading check. The two AI-failure cases also turn on
  // cookie acceptance, so both prompts are asked. Per the expected text, a 500 is retried until 6
  // attempts are used, while the 400 ends the cookie step at once.
  const Case cases[] = {
      {"a main document answering 404",
       "/error-page?code=404",
       {PageIsReady()},
       false,
       "Error 404",
       {"WARNING: " + site.Url127() +
        "/error-page?code=404 answered with HTTP status "
        "404; capturing the page it shows."}},
      {"a main document answering 500",
       "/error-page?code=500",
       {PageIsReady()},
       false,
       "Error 500",
       {"WARNING: " + site.Url127() +
        "/error-page?code=500 answered with HTTP status "
        "500; capturing the page it shows."}},
      {"both AI checks without an answer",
       "/target.html",
       {Status(LOADING_PROMPT, 500), Status(COOKIE_PROMPT, 400)},
       true,
       "arrived",
       {"WARNING: Skipped the loading check: no usable answer in 6 attempts (the last: "
        "Anthropic refused the request (500 api_error): Internal server error (injected by "
        "fake_ai).)",
        "WARNING: Skipped the cookie banner acceptance: Anthropic refused the request (400 "
        "invalid_request_error): Error 400 (injected by fake_ai)."}},
      {"both AI checks with answers they cannot use",
       "/target.html",
       {Rule(LOADING_PROMPT, {{"ready", true}}), Rule(COOKIE_PROMPT, {{"banner", false}})},
       true,
       "arrived",
       {"WARNING: Skipped the loading check: The loading check's answer has no is_loading.",
        "WARNING: Skipped the cookie banner acceptance: the answer lacks has_cookie_dialog or "
        "script"}},
      {"nothing wrong",
       "/target.html",
       {PageIsReady(), Rule(COOKIE_PROMPT, {{"has_cookie_dialog", false}, {"script", ""}})},
       true,
       "arrived",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fake AI gets exactly this case's rules. In the error-page cases, with cookie acceptance
    // off, no cookie prompt is expected.
    FakeAiClient ai(c.rules);
    TempDir run;
    fs::create_directories(run.path() / "scratch");
    RecordingLog log;
    PageData page_data = RunPhase({.browser = WithoutVideo(),
                                   .out_dir = run.path(),
                                   .scratch_dir = run.path() / "scratch",
                                   .url = site.Url127() + c.path,
                                   .auto_accept_cookies = c.accept_cookies,
                                   .ai = ai.Context()},
                                  log);
    EXPECT_FALSE(page_data.screenshot.value().empty());
    EXPECT_THAT(page_data.page_text.value(), HasSubstr(c.page_text));
    const auto warnings = Warnings(log.lines);
    // ASSERT rather than EXPECT, so the index loop below never reads past the shorter of the two
    // lists.
    ASSERT_EQ(warnings.size(), c.warnings.size()) << ::testing::PrintToString(warnings);
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      // Only the start of each line is fixed, because a warning may carry further detail after the
      // expected text.
      EXPECT_THAT(warnings[i], ::testing::StartsWith(c.warnings[i]));
    }
    EXPECT_TRUE(log.Wrote("Content extraction complete."));
  }
}

// No credentials in the environment; the Anthropic address is the fake's.
std::string ScrapeCommand(const FakeAiProcess& fake, const TempDir& data) {
  // All provider credentials are removed and the Anthropic address points at the fake. The result
  // ends with a space, so callers append the URL and their own flags. The data folder is
  // single-quoted for the shell.
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " scrape --anthropic-key " + FAKE_ANTHROPIC_KEY +
         " --headless --browser-executable " + CHROMIUM_EXECUTABLE + " --data-dir '" +
         data.path().string() + "' ";
}

TEST(ScrapeBrowserTest, CommandWithoutVideoLeavesTheSnapshotWithItsMetaFields) {
  FixtureSiteProcess site;
  FakeAiProcess fake(Scenario({PageIsReady()}));
  TempDir data;
  const std::string url = site.Url127() + "/target.html";
  // --disable-video-recording is the only difference from the later re-run's command, apart from
  // the run id staying r1.
  auto result =
      RunProgram(ScrapeCommand(fake, data) + url + " --run-id r1 --disable-video-recording");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const fs::path run = data.path() / "r1";
  // Standard output must hold these lines contiguously and in order. The listed files are the
  // capture's own outputs, not every entry of the run folder.
  EXPECT_THAT(result.out, HasSubstr("Begin scrape process.\nPreparing information.\nScraping ...\n"
                                    "Scrape complete.\nrun_id: r1\nRun folder: " +
                                    run.string() +
                                    "\nFiles: page_data.json, screenshot.png, "
                                    "screenshot_full.png, axe_results.json, scrape.log\n"));
  // Standard error is a pipe here: plain progress lines, no escape codes.
  EXPECT_THAT(result.err, HasSubstr("Scrape · capturing the page\n"));
  // The ESC byte starts every terminal escape code, so its absence from both streams shows plain
  // output on pipes.
  EXPECT_THAT(result.err + result.out, ::testing::Not(HasSubstr("\x1b")));
  // No scrape_replay.mp4 is expected, because video was disabled for this run.
  EXPECT_THAT(EntryNames(run), ElementsAre("axe_results.json", "browser.json", "meta.json",
                                           "page_data.json", "rule_screenshots", "scrape.log",
                                           "screenshot.png", "screenshot_full.png", "usage.json"));
  ordered_json meta = ReadJsonFile(run / "meta.json");
  ASSERT_TRUE(meta["scrape_time"].is_number());
  // scrape_time is set when the capture finishes, so it cannot be earlier than the run's creation
  // time.
  EXPECT_GE(meta["scrape_time"].get<double>(), meta["created"].get<double>());
  EXPECT_EQ(meta["run_id"], "r1");
  ordered_json page_data = ReadJsonFile(run / "page_data.json");
  EXPECT_EQ(page_data["url"], url);
  // Every meta field, run_id and both times included, must also appear in page_data.json with the
  // same value.
  for (const auto& field : meta.items()) {
    EXPECT_EQ(page_data[field.key()], field.value()) << field.key();
  }
  EXPECT_THAT(ReadFile(run / "scrape.log"), HasSubstr(" - Corwin] Content extraction complete.\n"));

  // Reusing the run id r1 fails with status 3 before scraping, because the run folder is already
  // there.
  auto again = RunProgram(ScrapeCommand(fake, data) + url + " --run-id r1");
  EXPECT_EQ(again.status, 3);
  EXPECT_THAT(again.err, HasSubstr("Output directory already exists: " + run.string() + "\n"));
}

// Builds a rule matching the agent's action prompt, identified by its allowed-actions heading and
// the given step number. Each rule therefore answers exactly one step with the named action and
// parameters.
ordered_json AgentAction(int step, const std::string& name, ordered_json params) {
  return {
      {"match", {"### ALLOWED ACTIONS", "Current Step: " + std::to_string(step)}},
      {"answer",
       {{"action_name", name}, {"params", std::move(params)}, {"reason", "next"}, {"memory", ""}}}};
}

// The fake AI converts the setup prompt into a login script and plays the
// agent that runs it; the capture afterwards sees the page behind the login.
TEST(ScrapeBrowserTest, SetupPromptLogsInBeforeThePageIsCaptured) {
  FixtureSiteProcess site;
  const std::string url = site.Url127() + "/account";  // the login page until signed in
  // The script's steps use ${username} and ${password}, and the parameter list supplies their
  // values, the same values the agent types in steps 2 and 3.
  ordered_json login_script = {
      {"steps",
       {"Enter the user name ${username}", "Enter the password ${password}",
        "Click the sign in button"}},
      {"expected_test_input_parameters",
       {{{"name", "username"}, {"value", "tester"}, {"reason", "demo user"}},
        {{"name", "password"}, {"value", "secret"}, {"reason", "demo user"}}}}};
  // The last rule answers the setup prompt with the login script. The "PREVIOUS PAGE DATA" rule
  // marks each step complete after its action.
  FakeAiProcess fake(Scenario({
      PageIsReady(),
      AgentAction(1, "go_to_url", {{"url", url}}),
      AgentAction(2, "input_text", {{"index", "{{element:id=\"username\"}}"}, {"text", "tester"}}),
      AgentAction(3, "input_text", {{"index", "{{element:id=\"password\"}}"}, {"text", "secret"}}),
      AgentAction(4, "click_element", {{"index", "{{element:Sign in}}"}}),
      {{"match", "### PREVIOUS PAGE DATA"},
       {"answer", {{"step_complete", true}, {"reason", "done"}, {"step_summary", "did it"}}}},
      {{"match", "log in as the demo user"}, {"answer", login_script}},
  }));
  TempDir data;
  const std::string command =
      ScrapeCommand(fake, data) + url + " --setup-prompt 'log in as the demo user' --run-id r1";
  auto result = RunProgram(command);
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Scrape complete.\nrun_id: r1\n"));
  const fs::path run = data.path() / "r1";
  // With video on and a setup prompt given, the run folder also holds the replay video and the
  // setup_script folder.
  EXPECT_THAT(EntryNames(run),
              ElementsAre("axe_results.json", "browser.json", "meta.json", "page_data.json",
                          "rule_screenshots", "scrape.log", "scrape_replay.mp4", "screenshot.png",
                          "screenshot_full.png", "setup_script", "usage.json"));
  ordered_json setup_result = ReadJsonFile(run / "setup_script" / "results.json");
  // On failure the whole results.json is printed, so the reason is visible.
  EXPECT_EQ(setup_result["success"], true) << setup_result.dump();
  ordered_json page_data = ReadJsonFile(run / "page_data.json");
  // "Welcome, tester" can only appear once the login has run, which shows the capture came after
  // the setup script.
  EXPECT_THAT(page_data["page_text"].get<std::string>(), HasSubstr("Welcome, tester"));
  EXPECT_EQ(page_data["scrape_time"], ReadJsonFile(run / "meta.json")["scrape_time"]);
  EXPECT_THAT(ReadFile(run / "scrape.log"), HasSubstr(" - Corwin] Executing setup script.\n"));

  // The identical command fails on its second run, because the r1 folder already exists.
  auto again = RunProgram(command);
  EXPECT_EQ(again.status, 3);
  EXPECT_THAT(again.err, HasSubstr("Output directory already exists: " + run.string() + "\n"));
}

TEST(ScrapeBrowserTest, AFailedSetupScriptEndsTheRunAfterItsResultIsWritten) {
  FixtureSiteProcess site;
  // Only a loading answer and a step-1 "fail" action are given, so the agent fails on the script's
  // first step.
  FakeAiProcess fake(Scenario({PageIsReady(), AgentAction(1, "fail", ordered_json::object())}));
  TempDir data, files;
  const fs::path script = files.path() / "setup.json";
  // The script is supplied as a file, so no prompt-to-script conversion is asked of the AI.
  WriteJsonFile(script, {{"steps", {"Do the impossible"}},
                         {"expected_test_input_parameters", ordered_json::array()}});
  // An empty profile folder makes any copy written back into it visible to the is_empty check
  // below.
  fs::create_directories(files.path() / "profile");
  auto result = RunProgram(ScrapeCommand(fake, data) + site.Url127() + "/target.html --run-id r1" +
                           " --setup-script-file '" + script.string() + "' --user-data-path '" +
                           (files.path() / "profile").string() + "'");
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("ERROR: Setup script failed, unable to continue ...\n"));
  const fs::path run = data.path() / "r1";
  // The result file is still written, with exactly these three fields, before the run ends.
  EXPECT_EQ(ReadJsonFile(run / "setup_script" / "results.json"),
            ordered_json({{"success", false},
                          {"reason", "LLM returned fail code when generating the next action."},
                          {"summary", "Setup script failed to execute -> step: 1"}}));
  // The meta file exists, but scrape_time stays null, because no capture took place.
  EXPECT_TRUE(ReadJsonFile(run / "meta.json")["scrape_time"].is_null());
  EXPECT_FALSE(fs::exists(run / "page_data.json"));
  // The run's scratch folder and the profile copy are removed even though the run failed.
  EXPECT_FALSE(fs::exists(run / "scratch"));
  EXPECT_TRUE(fs::is_empty(files.path() / "profile"));
  const std::string log = ReadFile(run / "scrape.log");
  EXPECT_THAT(log, HasSubstr("] Loading setup script.\n"));
  EXPECT_THAT(log, HasSubstr("] Setup script failed, unable to continue ...\n"));
  EXPECT_THAT(log, HasSubstr("] Cleaned up browser session data.\n"));
}

// The console of a run that kept to its log file still shows what went wrong.
// A page whose elements cannot be read is a failed capture, never an empty
// page to audit, and its half-recorded video goes with it.
TEST(ScrapeBrowserTest, ACaptureWhoseElementsCouldNotBeReadFailsWithItsReason) {
  // The deep-nesting fixture page is one whose elements the capture cannot read.
  FixtureSiteProcess site;
  FakeAiProcess fake(Scenario({PageIsReady()}));
  TempDir data;
  auto result = RunProgram(ScrapeCommand(fake, data) + site.Url127() +
                           "/capture/deep-nesting.html --run-id r1");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  // The error names the page and the reason, and the text after "(" is left unchecked.
  EXPECT_THAT(result.err,
              HasSubstr("/capture/deep-nesting.html failed: the page's elements could not "
                        "be read ("));
  const fs::path run = data.path() / "r1";
  EXPECT_FALSE(fs::exists(run / "page_data.json"));
  // As with a failed setup script, the meta file stays with scrape_time null and no page data is
  // written.
  EXPECT_TRUE(ReadJsonFile(run / "meta.json")["scrape_time"].is_null());
  // Any .webm recording left in the run folder would be the half-recorded video, so none may
  // remain.
  for (const std::string& name : EntryNames(run)) {
    EXPECT_FALSE(name.ends_with(".webm")) << name;
  }
}

TEST(ScrapeBrowserTest, TheCommandSaysOnTheConsoleWhatItCapturedDespite) {
  FixtureSiteProcess site;
  // The cookie rule carries a "garbage" key instead of "answer". The warning expected below says
  // the answer is not a JSON object.
  FakeAiProcess fake(
      Scenario({Status(LOADING_PROMPT, 400), {{"match", COOKIE_PROMPT}, {"garbage", true}}}));
  TempDir data;
  const std::string url = site.Url127() + "/error-page?code=404";
  // The URL is single-quoted because it contains "?", which the shell would otherwise treat as a
  // glob.
  auto result = RunProgram(ScrapeCommand(fake, data) + "'" + url +
                           "' --run-id r1 --disable-video-recording --auto-accept-cookies");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Scrape complete.\nrun_id: r1\n"));
  // Each warning must appear on standard error with the log's bracketed name prefix, even though
  // the run also writes scrape.log.
  for (const std::string& line :
       {"[Corwin] WARNING: " + url +
            " answered with HTTP status 404; capturing the page it shows.\n",
        std::string(
            "[Corwin] WARNING: Skipped the loading check: Anthropic refused the request (400 "
            "invalid_request_error): Error 400 (injected by fake_ai)."),
        std::string("[Corwin] WARNING: Skipped the cookie banner acceptance: the answer is not a "
                    "JSON object\n")}) {
    EXPECT_THAT(result.err, HasSubstr(line));
  }
  const fs::path run = data.path() / "r1";
  EXPECT_THAT(ReadJsonFile(run / "page_data.json")["page_text"].get<std::string>(),
              HasSubstr("Error 404"));
  EXPECT_THAT(ReadFile(run / "scrape.log"),
              HasSubstr(" - Corwin] WARNING: Skipped the loading check: "));
}

// The user's --page-timeout bounds the navigation: a page whose picture
// never arrives in time is captured as it is, with a warning that names
// the limit and the time really waited.
TEST(ScrapeBrowserTest, APageStillLoadingAtThePageTimeoutIsCapturedAsItIs) {
  FixtureSiteProcess site;
  FakeAiProcess fake(Scenario({PageIsReady()}));
  TempDir data;
  const std::string url = site.Url127() + "/slow-image.html";
  // A 2-second limit is shorter than the slow image takes, so navigation times out while the page
  // text is already there.
  auto result = RunProgram(ScrapeCommand(fake, data) + "'" + url +
                           "' --run-id r1 --disable-video-recording --page-timeout 2");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  // The waited time varies from run to run, so the text before and after the number is checked
  // separately.
  EXPECT_THAT(result.err, HasSubstr("WARNING: goto " + url + " timed out after "));
  EXPECT_THAT(result.err, HasSubstr(" s (time-out 2.0 s); capturing the page as it is.\n"));
  EXPECT_THAT(ReadJsonFile(data.path() / "r1" / "page_data.json")["page_text"].get<std::string>(),
              HasSubstr("A picture that takes its time"));

  // A time-out of 0 is rejected before any capture. Only a nonzero exit status is required, not a
  // specific one.
  result = RunProgram(ScrapeCommand(fake, data) + "'" + url + "' --run-id r2 --page-timeout 0");
  EXPECT_NE(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("Invalid page time-out (seconds, more than 0): 0"));
}

}  // namespace
}  // namespace vantrel::testing
