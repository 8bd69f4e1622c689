// The `sc` command end to end, as a user runs the built program: real
// Chromium on the fixture website, the fake AI answering from the site-check
// scenario that the demo uses. A full run, one on a browser server, one
// whose server refuses, a run whose AI key is refused half-way, and runs
// interrupted by SIGINT, SIGTERM or SIGHUP.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "support/json_write.h"
#include "support/run_folder.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/browser_server_process.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/program_process_test.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

ordered_json SiteCheckScenario() { return ReadJsonFile(SITE_CHECK_SCENARIO); }

std::vector<std::string> ScWords(const std::string& url, const fs::path& data) {
  return {VANTREL_BINARY,
          "sc",
          url,
          "--headless",
          "--browser-executable",
          CHROMIUM_EXECUTABLE,
          "--data-dir",
          data.string(),
          "--app-name",
          "DemoApp",
          "--label",
          "Login",
          "--target-name",
          "Fixture login"};
}

// CI set: the report is never opened in a desktop browser.
std::string Environment(const FakeAiProcess& fake, const std::string& key = "sk-ant-demo") {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=" +
         key + " ANTHROPIC_BASE_URL=" + fake.base_url() + " ";
}

std::string ShellWords(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) line += "'" + word + "' ";
  return line;
}

// The one run folder below data: TEAM/DemoApp/<time>/pages/Login.
fs::path RunFolder(const fs::path& data) {
  std::vector<fs::path> times;
  for (const auto& entry : fs::directory_iterator(data / "TEAM" / "DemoApp")) {
    times.push_back(entry.path());
  }
  EXPECT_EQ(times.size(), 1u);
  return times.empty() ? fs::path() : times.front() / "pages" / "Login";
}

std::vector<std::string> Keys(const ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

using StandardChecksTest = ProgramProcessTest;

TEST_F(StandardChecksTest, AFullRunLeavesEveryFileOfTheRunAndNoProcess) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  TempDir data;
  const ProgramResult result = RunProgram(
      Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
      "--run-id nightly");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Content extraction complete.\nStart static checks.\n"
                                    "Static checks complete.\nStart feedback.\nFeedback complete.\n"
                                    "Begin dynamic checks.\nTotal dynamic checks: 2\n"
                                    "Dynamic checks complete.\nGenerating final report.\n"
                                    "Report generation complete.\n"));

  const fs::path run = RunFolder(data.path());
  EXPECT_TRUE(run.parent_path().parent_path().filename().string().ends_with(":nightly")) << run;
  EXPECT_THAT(result.out, HasSubstr("Report: file://" + (run / "report.html").string() + "\n"));
  EXPECT_THAT(result.out, HasSubstr("Run folder: " + run.string() + "\n"));
  EXPECT_FALSE(fs::exists(run / "scratch")) << "a run that ended well leaves no scratch";
  // Only the pictures the report shows are copied: no shipped picture twice.
  EXPECT_LT(std::distance(fs::directory_iterator(run / "images"), fs::directory_iterator()), 20);
  // The login page has no main landmark: two rules fail beside the AI's findings.
  EXPECT_THAT(result.out, HasSubstr("; 2 by accessibility rules (critical 0, high 0, medium 2, "
                                    "low 0)\n"));
  for (const char* entry : {"standard_checks.log",
                            "meta.json",
                            "scrape_replay.mp4",
                            "page_data.json",
                            "screenshot.png",
                            "screenshot_full.png",
                            "axe_results.json",
                            "rule_screenshots",
                            "rule_issues.json",
                            "all_issues.json",
                            "check_summary.json",
                            "deduplicated_issues.json",
                            "dupe_issues.json",
                            "executive_summary.json",
                            "issues_reviewed.json",
                            "feedback.json",
                            "ai_gen_dynamic_checks.json",
                            "ai_exec_results",
                            "summary.json",
                            "report.json",
                            "report_pdf.html",
                            "report_full.html",
                            "report.html",
                            "images"}) {
    EXPECT_TRUE(fs::exists(run / entry)) << entry;
  }

  const ordered_json meta = ReadJsonFile(run / "meta.json");
  EXPECT_EQ(Keys(meta),
            (std::vector<std::string>{"app_name", "label", "run_id", "team", "version", "created",
                                      "last_updated", "scrape_time", "static_time", "feedback_time",
                                      "dynamic_time", "summary_time", "report_time"}));
  EXPECT_EQ(meta["last_updated"], meta["created"]);
  EXPECT_EQ(meta["run_id"], "nightly");
  EXPECT_EQ(ReadJsonFile(run / "page_data.json")["scrape_time"], meta["scrape_time"]);

  // The executed tests really signed in and were refused as the scenario says.
  for (const char* id : {"login_valid_credentials", "login_wrong_password"}) {
    const ordered_json results = ReadJsonFile(run / "ai_exec_results" / id / "results.json");
    EXPECT_EQ(results["success"], true) << id << results.dump();
  }
  EXPECT_EQ(ReadJsonFile(run / "summary.json")["letter_grade"], "B-");

  const std::string report = ReadFile(run / "report.html");
  for (const char* name :
       {"Login error is hidden from screen readers", "No way to recover a forgotten password",
        "Sign-in form posts credentials over plain HTTP", "Priya Raman", "Tom Becker",
        "Lucía Ortega", "Login - Sign in with valid credentials",
        "Login - Wrong password is refused", "Fixture login"}) {
    EXPECT_THAT(report, HasSubstr(name));
  }
  // Self-contained: every address is embedded or on the web, but for the
  // test videos, which are named as files beside the report.
  const std::regex local(R"re((src|href)\s*=\s*"(?!data:|https?:|mailto:|#)([^"]+)")re");
  for (auto link = std::sregex_iterator(report.begin(), report.end(), local);
       link != std::sregex_iterator(); ++link) {
    const std::string address = (*link)[2];
    EXPECT_TRUE(address.ends_with(".mp4") || address.ends_with(".webm")) << link->str();
  }

  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

// Capture and tests run in the server's browser; their videos still land
// in the run folder, and the server keeps running for its next client.
TEST_F(StandardChecksTest, ARunReplaysTheTestsOfAnEarlierRunWithoutTheAgent) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  TempDir first;
  const std::string url = site.Url127() + "/login.html";
  ProgramResult result = RunProgram(Environment(fake) + ShellWords(ScWords(url, first.path())) +
                                    "--disable-video-recording");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const fs::path earlier = RunFolder(first.path());

  TempDir second;
  const auto agent_requests = [&] {
    int count = 0;
    for (const auto& request : fake.Requests())
      count += request.dump().find("### ALLOWED ACTIONS") != std::string::npos;
    return count;
  };
  const int before = agent_requests();
  result = RunProgram(Environment(fake) + ShellWords(ScWords(url, second.path())) +
                      "--disable-video-recording --replay-from '" + earlier.string() + "'");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Total dynamic checks: 2\n"));
  EXPECT_THAT(result.out, HasSubstr("Tests: 2 replayed, 0 healed, 0 failed; AI requests: 0"));
  EXPECT_EQ(agent_requests(), before);
  EXPECT_EQ(ReadJsonFile(RunFolder(second.path()) / "ai_gen_dynamic_checks.json").size(), 2u);

  // A run that is not there is named before any work starts.
  result = RunProgram(Environment(fake) + ShellWords(ScWords(url, second.path())) +
                      "--replay-from no-such-run");
  EXPECT_NE(result.status, 0);
  EXPECT_THAT(result.out + result.err, HasSubstr("No run to replay at no-such-run"));
}

TEST_F(StandardChecksTest, ARunOnABrowserServerKeepsItsVideosInTheRunFolder) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  std::optional<BrowserServerProcess> server(std::in_place);
  TempDir data;
  const ProgramResult result = RunProgram(
      Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
      "--browser-ws-endpoint " + server->endpoint());
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("WARNING: The browser executable is ignored with a browser "
                                    "server: the server launched its own browser.\n"));
  const fs::path run = RunFolder(data.path());
  std::vector<fs::path> videos = {run / "scrape_replay.mp4"};
  for (const char* id : {"login_valid_credentials", "login_wrong_password"}) {
    const fs::path results = run / "ai_exec_results" / id;
    EXPECT_EQ(ReadJsonFile(results / "results.json")["success"], true) << id;
    videos.push_back(results / "replay.mp4");
  }
  for (const auto& video : videos) {
    ASSERT_TRUE(fs::exists(video)) << video;
    EXPECT_GT(fs::file_size(video), 0u) << video;
  }
  EXPECT_EQ(kill(server->pid(), 0), 0) << "the server outlives the run";
  // Its browser's processes come to the test too; none may stay once it has closed.
  server.reset();
  std::string left;
  for (const auto& [pid, info] : Leftovers({site.pid(), fake.pid()})) left += info.name + " ";
  EXPECT_EQ(left, "");
}

TEST_F(StandardChecksTest, AServerThatRefusesEndsTheRunAtOnceWithTheReason) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  TempDir data;
  const std::string endpoint =
      "ws://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/browser";
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult result = RunProgram(
      Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
      "--browser-ws-endpoint " + endpoint);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << "one attempt, no retry loop";
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.out + result.err,
              HasSubstr("Cannot connect to the browser server at " + endpoint + ": "));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Content extraction complete.")));
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

// A dead key is found with the model list before the browser starts: the
// one line, no run folder, no browser, no call.
TEST_F(StandardChecksTest, ADeadKeyEndsTheRunBeforeTheBrowserStarts) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario(), {.keys = {{"anthropic", "sk-ant-alive"}}});
  TempDir data;
  const ProgramResult result =
      RunProgram(Environment(fake, "sk-ant-dead") +
                 ShellWords(ScWords(site.Url127() + "/login.html", data.path())));
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("ERROR: Anthropic refused the credentials (error 401: "
                                    "invalid x-api-key); the key came from the environment "
                                    "variable ANTHROPIC_API_KEY.\n"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Browser:")));
  EXPECT_EQ(fake.ModelListRequests().size(), 1u);
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_TRUE(fs::is_empty(data.path())) << "no run folder";
}

// A refusal half-way ends the run: what the ended phases wrote stays,
// meta.json holds their stamps only, and no process is left.
TEST_F(StandardChecksTest, ARefusedKeyAfterTheCaptureEndsTheRunWithItsStamps) {
  FixtureSiteProcess site;
  ordered_json scenario = SiteCheckScenario();
  const ordered_json refusal = {{"match", "You are a SKEPTICAL QA tester"}, {"status", 401}};
  scenario["rules"].insert(scenario["rules"].begin(), refusal);
  FakeAiProcess fake(scenario);
  TempDir data;
  const ProgramResult result = RunProgram(
      Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
      "--disable-video-recording");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("ERROR: Anthropic refused the credentials"));
  EXPECT_THAT(result.out, HasSubstr("Content extraction complete.\n"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Static checks complete.")));

  const fs::path run = RunFolder(data.path());
  const ordered_json meta = ReadJsonFile(run / "meta.json");
  EXPECT_TRUE(meta["scrape_time"].is_number());
  EXPECT_FALSE(meta.contains("static_time"));
  EXPECT_TRUE(fs::is_regular_file(run / "page_data.json"));
  EXPECT_TRUE(fs::is_regular_file(run / "all_issues.json"));
  EXPECT_FALSE(fs::exists(run / "report.html"));
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

// A spent token budget ends the AI phases: the report still renders from
// what the run found, says why it ended, and the command fails with the
// budget's line. The test generation's answer spends the budget, so the
// first agent step is never sent.
TEST_F(StandardChecksTest, ASpentTokenBudgetEndsTheRunWithAReportThatSaysSo) {
  FixtureSiteProcess site;
  ordered_json scenario = SiteCheckScenario();
  for (auto& rule : scenario["rules"]) {
    if (rule["match"] == "comprehensive positive test cases") {
      rule["usage"] = {{"input_tokens", 1000000}, {"output_tokens", 0}};
    }
  }
  FakeAiProcess fake(scenario);
  TempDir data;
  const ProgramResult result = RunProgram(
      Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
      "--disable-video-recording --ai-token-budget 900000");
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, ::testing::ContainsRegex(
                              "The AI token budget of 900000 tokens is used up \\([0-9]+ tokens "
                              "used\\) during Dynamic checks; no further AI request was sent\\."));
  EXPECT_THAT(result.out, HasSubstr("Feedback complete.\n"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Dynamic checks complete.")));

  const fs::path run = RunFolder(data.path());
  for (const char* kept : {"page_data.json", "issues_reviewed.json", "feedback.json",
                           "ai_gen_dynamic_checks.json", "report.json", "report.html"}) {
    EXPECT_TRUE(fs::is_regular_file(run / kept)) << kept;
  }
  EXPECT_FALSE(fs::exists(run / "summary.json"));  // the summary asks the AI
  const ordered_json meta = ReadJsonFile(run / "meta.json");
  EXPECT_TRUE(meta.contains("feedback_time"));
  EXPECT_FALSE(meta.contains("dynamic_time"));
  EXPECT_TRUE(meta.contains("report_time"));
  EXPECT_THAT(ReadFile(run / "report.html"),
              HasSubstr("The AI token budget of 900000 tokens ended this run during Dynamic "
                        "checks."));
  // The generation was the last request the service saw.
  const std::vector<ordered_json> requests = fake.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_THAT(requests.back().value("prompt", ""), HasSubstr("comprehensive positive test cases"));

  const ordered_json usage = ReadJsonFile(run / "usage.json");
  EXPECT_EQ(usage["run_end"], "token_budget");
  EXPECT_EQ(usage["budget_stop"]["phase"], "Dynamic checks");
  EXPECT_EQ(usage["totals"]["requests"], static_cast<long long>(requests.size()));
  std::vector<std::string> phases;
  for (const auto& entry : usage["entries"]) phases.push_back(entry["phase"]);
  EXPECT_EQ(phases,
            (std::vector<std::string>{"Capture", "Static checks", "Feedback", "Dynamic checks"}));
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

// A phase that fails after the capture keeps the run's record: the report
// names the phase, the CI files hold what was done and the gates are
// evaluated, then the command fails. An AI that does not answer the agent
// is no verdict on the site: its tests are errors, not failures.
TEST_F(StandardChecksTest, ALateFailureKeepsTheReportAndTheCiFilesAndNamesThePhase) {
  struct Case {
    std::string phase;
    std::string refused_prompt;  // answered with 400: the service refuses
    std::string reason;
    std::string tests_line;
  };
  const Case cases[] = {
      {"Feedback", "return only valid JSON of this exacting format:",
       "the feedback request failed: GENERAL: Anthropic refused the request (400 "
       "invalid_request_error): Error 400 (injected by fake_ai).\n",
       ""},
      {"Dynamic checks", "### ALLOWED ACTIONS",
       "all 2 tests could not run for want of an answer from the AI; the first: The test could "
       "not run: Anthropic refused the request (400 invalid_request_error): Error 400 (injected "
       "by fake_ai).\n",
       "Tests: 0 passed, 0 failed, 2 could not run (the AI gave no answer)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    FixtureSiteProcess site;
    ordered_json scenario = SiteCheckScenario();
    const ordered_json refusal = {{"match", c.refused_prompt}, {"status", 400}};
    scenario["rules"].insert(scenario["rules"].begin(), refusal);
    FakeAiProcess fake(scenario);
    TempDir data;
    const fs::path junit = data.path() / "ci" / "junit.xml";
    const fs::path sarif = data.path() / "ci" / "results.sarif";
    const ProgramResult result = RunProgram(
        Environment(fake) + ShellWords(ScWords(site.Url127() + "/login.html", data.path())) +
        "--disable-video-recording --fail-on-priority 1 --junit '" + junit.string() +
        "' --sarif '" + sarif.string() + "'");
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.reason));
    EXPECT_THAT(result.out, HasSubstr("Failed phase: " + c.phase + "\n"));
    EXPECT_THAT(result.out, HasSubstr(c.tests_line));
    EXPECT_THAT(result.err, HasSubstr("Gate failed: "));  // evaluated, yet the failure's code

    const fs::path run = RunFolder(data.path());
    EXPECT_THAT(ReadFile(run / "report.html"), HasSubstr("The " + c.phase + " phase failed: "));
    EXPECT_TRUE(ReadJsonFile(run / "meta.json").contains("report_time"));
    EXPECT_FALSE(ReadJsonFile(sarif)["runs"][0]["results"].empty());
    const std::string junit_xml = ReadFile(junit);
    EXPECT_THAT(junit_xml, HasSubstr("<testsuites"));
    if (c.phase == "Dynamic checks") {
      EXPECT_THAT(junit_xml, HasSubstr("failures=\"0\" errors=\"2\""));
      EXPECT_THAT(junit_xml, HasSubstr("type=\"AiUnavailable\""));
    }
    EXPECT_EQ(ReadJsonFile(run / "usage.json")["run_end"], "failed");
    EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
  }
}

// The program started directly, so that the test can signal it.
class Spawned {
 public:
  Spawned(const std::vector<std::string>& words, const std::vector<std::string>& environment,
          const fs::path& output) {
    std::vector<std::string> all = words;
    std::vector<char*> argv, envp;
    for (auto& word : all) argv.push_back(word.data());
    argv.push_back(nullptr);
    environment_ = environment;
    for (auto& entry : environment_) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Spawned() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }

  // The exit code, or -1 when it did not end within limit.
  int WaitForExit(std::chrono::milliseconds limit) {
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < deadline;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::vector<std::string> environment_;
};

// True once text is in file `times` times.
bool WaitForText(const fs::path& file, const std::string& text, std::chrono::seconds limit,
                 int times = 1) {
  for (auto deadline = std::chrono::steady_clock::now() + limit;
       std::chrono::steady_clock::now() < deadline;) {
    if (fs::exists(file)) {
      const std::string content = ReadFile(file);
      int found = 0;
      for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + 1))
        ++found;
      if (found >= times) return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

bool AllJsonParses(const fs::path& folder, std::string& broken) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    try {
      (void)ordered_json::parse(ReadFile(entry.path()));
    } catch (const std::exception&) {
      broken = entry.path().string();
      return false;
    }
  }
  return true;
}

TEST_F(StandardChecksTest, AnInterruptedRunStopsWithinFiveSecondsAndLeavesNothingRunning) {
  struct Case {
    int signal;
    int exit_code;
    const char* page;      // what the run works on when the signal comes
    const char* log_line;  // the line of log_file that says it got there
    int workers = 1;       // tests at once; with more, the run's log has it once per running test
    // The run's log, or the first test's exec.log (which has its line once).
    std::string log_file = "standard_checks.log";
  };
  const std::vector<Case> cases = {
      {SIGINT, 130, "/slow.html?ms=8000", "Extracting page data."},  // mid-capture
      {SIGTERM, 143, "/login.html", "Executing test."},              // mid-test
      {SIGINT, 130, "/login.html", "Executing test.", 2},            // both tests running
      {SIGHUP, 129, "/login.html", "Executing test.", 2},            // the terminal closed
      // The tests' browsers starting: a page records before the driver names its video.
      {SIGTERM, 143, "/login.html", "Kicking browser.", 2, "exec.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log_line);
    FixtureSiteProcess site;
    ordered_json scenario = SiteCheckScenario();
    // The test's first action waits, so the signal finds the agent at work.
    const ordered_json slow_agent = {{"match", "### ALLOWED ACTIONS"},
                                     {"delay_ms", 10000},
                                     {"answer", {{"action_name", "noop"}}}};
    scenario["rules"].insert(scenario["rules"].begin(), slow_agent);
    FakeAiProcess fake(scenario);
    TempDir data;
    std::vector<std::string> environment = {
        "CI=1", "ANTHROPIC_API_KEY=sk-ant-demo", "ANTHROPIC_BASE_URL=" + fake.base_url(),
        "PATH=" + std::string(getenv("PATH")), "HOME=" + data.path().string()};
    const fs::path output = data.path() / "output.txt";
    fs::create_directories(data.path() / "data");
    std::vector<std::string> words = ScWords(site.Url127() + c.page, data.path() / "data");
    words.insert(words.end(), {"--workers", std::to_string(c.workers)});
    Spawned program(words, environment, output);

    fs::path log;
    fs::path watched;
    for (auto deadline = std::chrono::steady_clock::now() + 90s;
         watched.empty() && std::chrono::steady_clock::now() < deadline;) {
      std::error_code error;
      for (const auto& entry : fs::recursive_directory_iterator(data.path() / "data", error)) {
        if (entry.path().filename() == "standard_checks.log") log = entry.path();
        if (entry.path().filename() == c.log_file) watched = entry.path();
      }
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(log.empty()) << ReadFile(output);
    ASSERT_FALSE(watched.empty()) << ReadFile(log);
    const int times = watched == log ? c.workers : 1;
    ASSERT_TRUE(WaitForText(watched, c.log_line, 90s, times)) << ReadFile(watched);
    const std::map<pid_t, ProcessInfo> started = Descendants(program.pid());
    EXPECT_TRUE(std::any_of(started.begin(), started.end(), [](const auto& entry) {
      return entry.second.name.find("chrom") != std::string::npos;
    })) << "no browser was running";

    ASSERT_EQ(kill(program.pid(), c.signal), 0);
    EXPECT_EQ(program.WaitForExit(5s), c.exit_code) << ReadFile(output);
    for (const auto& [pid, info] : started) {
      EXPECT_FALSE(StillRunning(pid, info)) << info.name << " " << pid;
    }
    EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());

    const fs::path run = log.parent_path();
    std::string broken;
    EXPECT_TRUE(AllJsonParses(run, broken)) << broken;
    EXPECT_FALSE(fs::exists(run / "scratch"));
    for (const auto& entry : fs::recursive_directory_iterator(run)) {
      EXPECT_NE(entry.path().extension(), ".webm") << entry.path();
    }
    EXPECT_TRUE(ReadJsonFile(run / "meta.json").is_object());
    // The spend so far is kept, marked as interrupted.
    EXPECT_EQ(ReadJsonFile(run / "usage.json")["run_end"], "interrupted");
    // The ending names the folder like every other ending.
    EXPECT_THAT(ReadFile(output), HasSubstr("Run folder: " + run.string() + "\n"));
  }
}

// A browser server keeps the recordings it makes until its browser closes:
// an interrupted run has it discard this run's, and the server lives on.
TEST_F(StandardChecksTest, AnInterruptedRunOnABrowserServerLeavesNoRecordingThere) {
  FixtureSiteProcess site;
  ordered_json scenario = SiteCheckScenario();
  const ordered_json slow_agent = {
      {"match", "### ALLOWED ACTIONS"}, {"delay_ms", 10000}, {"answer", {{"action_name", "noop"}}}};
  scenario["rules"].insert(scenario["rules"].begin(), slow_agent);
  FakeAiProcess fake(scenario);
  TempDir data;
  TempDir server_temp;
  BrowserServerProcess server(server_temp.path());
  const auto recordings = [&] {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(server_temp.path(), error)) {
      if (entry.path().extension() == ".webm") found.push_back(entry.path());
    }
    return found;
  };
  const std::vector<std::string> environment = {
      "CI=1", "ANTHROPIC_API_KEY=sk-ant-demo", "ANTHROPIC_BASE_URL=" + fake.base_url(),
      "PATH=" + std::string(getenv("PATH")), "HOME=" + data.path().string()};
  fs::create_directories(data.path() / "data");
  std::vector<std::string> words = ScWords(site.Url127() + "/login.html", data.path() / "data");
  words.insert(words.end(), {"--browser-ws-endpoint", server.endpoint()});
  const fs::path output = data.path() / "output.txt";
  Spawned program(words, environment, output);

  // The test's first action waits on the AI while the server records it.
  bool recording = false;
  for (auto deadline = std::chrono::steady_clock::now() + 90s;
       !recording && std::chrono::steady_clock::now() < deadline;) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(data.path() / "data", error)) {
      if (entry.path().filename() == "standard_checks.log" &&
          ReadFile(entry.path()).find("Executing test.") != std::string::npos) {
        recording = !recordings().empty();
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(recording) << ReadFile(output);

  ASSERT_EQ(kill(program.pid(), SIGINT), 0);
  EXPECT_EQ(program.WaitForExit(10s), 130) << ReadFile(output);
  EXPECT_EQ(recordings(), std::vector<fs::path>{});
  EXPECT_EQ(kill(server.pid(), 0), 0) << "the server outlives the run";
}

// The report's own write failing after every phase went well (a full disk,
// here a folder where report_full.html belongs) is a late failure like any
// other: the CI files, the closing lines and "Failed phase:", no trace.
TEST_F(StandardChecksTest, AFailedReportKeepsTheCiFilesAndNamesItsPhase) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  TempDir data;
  const fs::path junit = data.path() / "ci" / "junit.xml";
  const fs::path sarif = data.path() / "ci" / "results.sarif";
  const std::vector<std::string> environment = {
      "CI=1", "ANTHROPIC_API_KEY=sk-ant-demo", "ANTHROPIC_BASE_URL=" + fake.base_url(),
      "PATH=" + std::string(getenv("PATH")), "HOME=" + data.path().string()};
  const fs::path output = data.path() / "output.txt";
  fs::create_directories(data.path() / "data");
  std::vector<std::string> words = ScWords(site.Url127() + "/login.html", data.path() / "data");
  words.insert(words.end(),
               {"--disable-video-recording", "--junit", junit.string(), "--sarif", sarif.string()});
  Spawned program(words, environment, output);
  // The tests are generated long before the report: the block goes in then.
  fs::path generated;
  for (auto deadline = std::chrono::steady_clock::now() + 120s;
       generated.empty() && std::chrono::steady_clock::now() < deadline;) {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(data.path() / "data", error)) {
      if (entry.path().filename() == GENERATED_TESTS_FILE) generated = entry.path();
    }
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_FALSE(generated.empty()) << ReadFile(output);
  const fs::path run = generated.parent_path();
  fs::create_directories(run / REPORT_FULL_PAGE_FILE / "in the way");
  const int status = program.WaitForExit(300s);
  const std::string out = ReadFile(output);
  EXPECT_EQ(status, 3) << out;
  EXPECT_THAT(out, HasSubstr("Report: (not written)\n"));
  EXPECT_THAT(out, HasSubstr("Failed phase: Report\n"));
  EXPECT_THAT(out, HasSubstr("Failed to write " + (run / REPORT_FULL_PAGE_FILE).string()));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("Stack trace")));
  EXPECT_THAT(ReadFile(junit), HasSubstr("<testsuites"));
  EXPECT_FALSE(ReadJsonFile(sarif)["runs"][0]["results"].empty());
  EXPECT_EQ(ReadJsonFile(run / "usage.json")["run_end"], "failed");
  EXPECT_TRUE(Leftovers({site.pid(), fake.pid()}).empty());
}

}  // namespace
}  // namespace vantrel::testing
