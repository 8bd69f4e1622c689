// The test worker on real Chromium: results folders, records, the
// information page, video and profile copies.
#include "agent/case_worker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "agent/case_folder.h"
#include "agent/case_info_page.h"
#include "support/errors.h"
#include "support/file_write.h"
#include "support/http_client.h"
#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::ReadFile;
using testing::RecordingLog;
using testing::TempFolder;
using testing::WriteFile;

// Lists the plain names of entries directly in folder, not in subfolders, whose extension, with
// its leading dot, equals extension.
std::vector<std::string> FileNamesWithExtension(const std::filesystem::path& folder,
                                                const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  return names;
}

// Relative path -> content of every file under folder.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
  // Folders are recorded as "<folder>", so an added or removed empty folder also changes the map.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
  }
  return files;
}

// The message part of each exec.log line ("[<time> - corwin] <message>").
std::vector<std::string> LogMessages(const std::filesystem::path& log_file) {
  // Each line must be the timestamp "YYYYMMDD_HHMMSS"-shaped stamp and tag followed by a message.
  // Any other line is reported as a test failure and left out of the result.
  std::vector<std::string> messages;
  const std::regex line(R"(\[\d{8}_\d{6} - corwin\] (.*))");
  std::istringstream text(ReadFile(log_file));
  for (std::string row; std::getline(text, row);) {
    std::smatch match;
    if (std::regex_match(row, match, line)) {
      messages.push_back(match[1]);
    } else {
      ADD_FAILURE() << "unexpected exec.log line: " << row;
    }
  }
  return messages;
}

// Each test gets a running fixture site, its own scratch and output folders and a recording log.
// The fake AI for tests that never consult it is created on first use.
class TestWorkerTest : public ::testing::Test {
 protected:
  // An empty title leaves the "title" key out, so untitled test cases can be built.
  ordered_json TestCase(const std::string& id, const std::string& title) const {
    ordered_json test_case = {{"test_case_id", id},
                              {"overall_description", "Checks that the home page opens."},
                              {"url", site_.Url127() + "/index.html"}};
    if (!title.empty()) test_case["title"] = title;
    return test_case;
  }

  // Each browser of the batch starts its own driver, as a command's does.
  void RunBatch(const std::vector<ordered_json>& test_cases, TestWorkerOptions run,
                BrowserOptions config = {}) {
    // Without an explicit executable the default test browser options are used.
    if (!config.executable_path) config = testing::TestBrowserOptions();
    // run.browser is replaced on the next line, so the video choice made by the caller is copied
    // into config first.
    config.disable_video = run.browser.disable_video;  // the case's video choice
    run.browser = config;
    run.scratch_dir = scratch_.path();
    run.out_dir = out_.path();
    // Runs the whole batch on this thread until it finishes, so the files can be checked right
    // after.
    RunToCompletion(vantrel::RunTestCases(TestCasesReadBack(ordered_json(test_cases)), run, log_));
  }

  std::filesystem::path ResultsDir(const std::string& id) const {
    return TestCaseResultsDir(out_.path(), id);
  }

  // The AI of the tests whose cases never ask it: a fake that answers {}.
  AiContext NoAi() {
    // Created once per fixture with no rules, and the same client serves every call.
    if (!no_ai_) no_ai_.emplace(std::vector<ordered_json>{});
    return no_ai_->Context();
  }

  testing::FixtureSiteProcess site_;
  std::optional<testing::FakeAiClient> no_ai_;
  TempFolder scratch_;
  TempFolder out_;
  RecordingLog log_;
};

// Options carrying only the given AI and video turned off; every other field keeps its default.
TestWorkerOptions Quiet(AiContext ai) {
  TestWorkerOptions run{.ai = ai};
  run.browser.disable_video = true;
  return run;
}

// A results folder left from before is replaced, so the stale file is gone. test_info.json holds
// the case, then app_name, label and team. A case without steps still passes, with "No steps
// provided." as its summary. The worker's messages must appear in exec.log in this order, first
// and last. The main log gets one line and no errors.
TEST_F(TestWorkerTest, ATestCaseReplacesTheResultsAnEarlierRunLeft) {
  // Left by an earlier run: replaced as well.
  std::filesystem::create_directories(ResultsDir("dup"));
  WriteFile(ResultsDir("dup") / "stale.txt", "old");
  TestWorkerOptions run = Quiet(NoAi());
  run.app_name = "shop";
  run.team = "team-7";
  run.label = "home";
  RunBatch({TestCase("dup", "second")}, run);

  const ordered_json info = ReadJsonFile(ResultsDir("dup") / "test_info.json");
  const ordered_json expected = {{"test_case", TestCase("dup", "second")},
                                 {"app_name", "shop"},
                                 {"label", "home"},
                                 {"team", "team-7"}};
  // Comparing the dumps checks key order as well as values.
  EXPECT_EQ(info.dump(), expected.dump());
  EXPECT_FALSE(std::filesystem::exists(ResultsDir("dup") / "stale.txt"));
  EXPECT_EQ(ReadFile(ResultsDir("dup") / "results.json"),
            ToFileJson({{"success", true},
                        {"reason", "All steps complete."},
                        {"summary", "No steps provided."}}));
  const std::vector<std::string> messages = {"Kicking browser.", "New page created.",
                                             "Test case info web page rendered and displayed.",
                                             "Begin execution.", "Execution complete."};
  // The executor's own lines come between them.
  const std::vector<std::string> written = LogMessages(ResultsDir("dup") / "exec.log");
  // Each search starts at the previous match, so a message found only earlier in the log counts as
  // missing.
  auto next = written.begin();
  for (const auto& message : messages) {
    next = std::find(next, written.end(), message);
    ASSERT_NE(next, written.end()) << "missing or out of order: " << message;
  }
  EXPECT_EQ(written.front(), messages.front());
  EXPECT_EQ(written.back(), messages.back());
  EXPECT_EQ(log_.lines, std::vector<std::string>{"Executing test."});
  EXPECT_TRUE(log_.errors.empty());
  // The information page is rendered into scratch under the id's name and carries the title.
  EXPECT_NE(ReadFile(scratch_.path() / "dc_info_branded_dup.html").find("second"),
            std::string::npos);
}

// Every batch holding a repeated test_case_id is refused before any test runs, with 1 and with 4
// workers alike. The error message lists each shared id with the 1-based positions of its cases.
// Afterwards there is no results folder, scratch stays empty and nothing is logged.
TEST_F(TestWorkerTest, TestCasesThatShareAnIdAreRefusedBeforeAnyRuns) {
  // In either order, "fails" and "passes" under one id would get one verdict.
  const ordered_json fails = TestCase("dup", "fails");
  const ordered_json passes = TestCase("dup", "passes");
  const std::vector<std::vector<ordered_json>> batches = {
      {fails, TestCase("own", "own"), passes},
      {passes, fails, TestCase("x", "x"), TestCase("x", "again")}};
  // Positions count from 1: in the first batch "dup" is the first and third case.
  const std::vector<std::string> messages = {
      "Test cases share a test_case_id, so their results would share a folder: "
      "\"dup\" (tests 1 3)",
      "Test cases share a test_case_id, so their results would share a folder: "
      "\"dup\" (tests 1 2), \"x\" (tests 3 4)"};
  for (std::size_t i = 0; i < batches.size(); ++i) {
    for (int workers : {1, 4}) {
      SCOPED_TRACE(std::to_string(i) + " at " + std::to_string(workers) + " workers");
      TestWorkerOptions run = Quiet(NoAi());
      run.workers = workers;
      try {
        RunBatch(batches[i], run);
        ADD_FAILURE() << "ran test cases that share an id";
      } catch (const Error& failure) {
        EXPECT_EQ(std::string(failure.what()), messages[i]);
      }
      EXPECT_FALSE(std::filesystem::exists(out_.path() / "ai_exec_results"));
      EXPECT_TRUE(std::filesystem::is_empty(scratch_.path()));
      EXPECT_TRUE(log_.lines.empty());
    }
  }
}

// Ids of 230 and 300 'a's exceed the 223-byte limit, and the multi-byte ids grow threefold when
// escaped. Each must still get its own folder and pass. The full id must be kept in
// test_info.json, and the information page must be written.
TEST_F(TestWorkerTest, LongAndNonAsciiIdsPassWithTheirIdKeptInTheFiles) {
  std::string umlauts, kanji;
  for (int i = 0; i < 40; ++i) umlauts += "\xC3\xBC";                // "ü" x 40
  for (int i = 0; i < 20; ++i) kanji += "\xE6\x97\xA5\xE6\x9C\xAC";  // "日本" x 20
  const std::vector<std::string> ids = {std::string(230, 'a'), umlauts, kanji,
                                        std::string(300, 'a')};
  std::vector<ordered_json> cases;
  for (const auto& id : ids) cases.push_back(TestCase(id, ""));
  RunBatch(cases, Quiet(NoAi()));

  EXPECT_TRUE(log_.errors.empty()) << log_.errors.front();
  std::set<std::filesystem::path> folders;
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    const std::filesystem::path results = ResultsDir(id);
    EXPECT_TRUE(folders.insert(results).second) << "a folder of its own";
    // 255 minus the 21 bytes of "dc_info_branded_.html" gives 234, the most a folder name may take
    // beside the page's fixed parts.
    EXPECT_LE(results.filename().string().size(),
              255u - std::string("dc_info_branded_.html").size());
    EXPECT_EQ(ReadJsonFile(results / "results.json")["success"], true);
    EXPECT_EQ(ReadJsonFile(results / "test_info.json")["test_case"]["test_case_id"], id);
    EXPECT_TRUE(std::filesystem::is_regular_file(TestCaseInfoPagePath(scratch_.path(), id)));
  }
}

// A folder at the page path makes the page write fail. The FileWriteError escapes the batch, and
// its message starts with the path. The blocked case gets no results.json, so no verdict is
// recorded against the site, while the other case still passes.
TEST_F(TestWorkerTest, AFileThatCannotBeWrittenFailsTheRunNotTheTest) {
  // A folder where the information page goes: its write fails, as on a
  // full disk, whoever runs the test.
  std::filesystem::create_directories(TestCaseInfoPagePath(scratch_.path(), "blocked"));
  try {
    RunBatch({TestCase("blocked", "blocked"), TestCase("free", "free")}, Quiet(NoAi()));
    ADD_FAILURE() << "the run went on as if the page were written";
  } catch (const FileWriteError& failure) {
    EXPECT_THAT(failure.what(),
                ::testing::StartsWith("Failed to write " +
                                      TestCaseInfoPagePath(scratch_.path(), "blocked").string()));
  }
  EXPECT_FALSE(std::filesystem::exists(ResultsDir("blocked") / "results.json"))
      << "no verdict on the site";
  EXPECT_EQ(ReadJsonFile(ResultsDir("free") / "results.json")["success"], true);
}

// "../escape" is escaped, so the run leaves the sibling folder "escape" under out untouched. The
// results folder sits directly under ai_exec_results, and the page directly in scratch.
TEST_F(TestWorkerTest, AnIdentifierThatClimbsStaysInsideTheResultsFolder) {
  const std::string id = "../escape";
  std::filesystem::create_directories(out_.path() / "escape");
  WriteFile(out_.path() / "escape" / "sentinel.txt", "still here");
  RunBatch({TestCase(id, "climb")}, Quiet(NoAi()));

  EXPECT_EQ(ReadFile(out_.path() / "escape" / "sentinel.txt"), "still here");
  EXPECT_EQ(ResultsDir(id).parent_path(), out_.path() / "ai_exec_results");
  const ordered_json info = ReadJsonFile(ResultsDir(id) / "test_info.json");
  EXPECT_EQ(info["test_case"]["test_case_id"], id);
  EXPECT_TRUE(std::filesystem::exists(ResultsDir(id) / "results.json"));
  EXPECT_TRUE(std::filesystem::exists(TestCaseInfoPagePath(scratch_.path(), id)));
  EXPECT_EQ(TestCaseInfoPagePath(scratch_.path(), id).parent_path(), scratch_.path());
}

// With video on, the recorded .webm files are not left behind and a non-empty replay.mp4 is kept.
// With video off, neither appears.
TEST_F(TestWorkerTest, VideoIsKeptAsReplayUnlessDisabled) {
  for (const bool disable_video : {false, true}) {
    SCOPED_TRACE(disable_video ? "video off" : "video on");
    const std::string id = disable_video ? "no-video" : "video";
    // The video choice set here is the one RunBatch carries into the browser options.
    TestWorkerOptions run{.ai = NoAi()};
    run.browser.disable_video = disable_video;
    RunBatch({TestCase(id, "video")}, run);
    EXPECT_TRUE(std::filesystem::exists(ResultsDir(id) / "results.json"));
    EXPECT_TRUE(FileNamesWithExtension(ResultsDir(id), ".webm").empty());
    if (disable_video) {
      EXPECT_FALSE(std::filesystem::exists(ResultsDir(id) / "replay.mp4"));
    } else {
      ASSERT_TRUE(std::filesystem::is_regular_file(ResultsDir(id) / "replay.mp4"));
      EXPECT_GT(std::filesystem::file_size(ResultsDir(id) / "replay.mp4"), 0u);
    }
  }
}

// An empty title renders as "Untitled", and the picture's relative src must resolve to a file next
// to the page.
TEST_F(TestWorkerTest, AnUntitledTestCaseShowsUntitledWithTheAgentPicture) {
  RunBatch({TestCase("untitled", "")}, Quiet(NoAi()));
  const std::filesystem::path page = TestCaseInfoPagePath(scratch_.path(), "untitled");
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find(">Untitled</h1>"), std::string::npos);
  std::smatch picture;
  ASSERT_TRUE(
      std::regex_search(html, picture, std::regex(R"re(<img id="agent-picture" src="([^"]+)")re")));
  EXPECT_TRUE(std::filesystem::is_regular_file(page.parent_path() / picture[1].str()))
      << picture[1];
}

// The profile folder is copied for the test, and the copy named "user_data_copy_<id>" in scratch
// is gone after the run. Every file and folder of the original stays as it was.
TEST_F(TestWorkerTest, AProfileFolderIsCopiedForTheTestAndLeftUnchanged) {
  TempFolder profile;
  WriteFile(profile.path() / "marker.txt", "profile as the user left it");
  const auto before = Contents(profile.path());
  BrowserOptions config = testing::TestBrowserOptions();
  config.user_data_path = profile.path();
  RunBatch({TestCase("profiled", "profile")}, Quiet(NoAi()), config);

  EXPECT_TRUE(std::filesystem::exists(ResultsDir("profiled") / "results.json"));
  EXPECT_EQ(Contents(profile.path()), before);
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "user_data_copy_profiled"));
}

// The agent's answers: one no-op per step, every step complete, the goal
// met. Steps that name `slow` wait for their action as long as delay_ms.
// slow: the agent's answers to the test named so wait as the fake AI's rule
// keys in wait say.
std::vector<ordered_json> AgentRules(const std::string& slow = "",
                                     const ordered_json& wait = ordered_json::object()) {
  // One no-op action with empty params, the answer every action request gets.
  const ordered_json noop = {
      {"action_name", "noop"}, {"params", ordered_json::object()}, {"reason", "r"}, {"memory", ""}};
  std::vector<ordered_json> rules;
  // The optional rule needs both strings in the prompt, and the keys in wait are merged into it,
  // possibly replacing its answer.
  if (!slow.empty()) {
    ordered_json rule = {{"match", {"### ALLOWED ACTIONS", slow}}, {"answer", noop}};
    rule.update(wait);
    rules.push_back(rule);
  }
  // Ordinary action requests are answered after 300 ms, which keeps each test in flight for a
  // while.
  rules.push_back({{"match", "### ALLOWED ACTIONS"}, {"delay_ms", 300}, {"answer", noop}});
  // Prompts carrying "### PREVIOUS PAGE DATA" get a step-complete answer.
  rules.push_back(
      {{"match", "### PREVIOUS PAGE DATA"},
       {"answer", {{"step_complete", true}, {"reason", "done"}, {"step_summary", "s"}}}});
  // Prompts carrying "### TEST DEFINITION" get the final verdict, goal met.
  rules.push_back(
      {{"match", "### TEST DEFINITION"},
       {"answer", {{"goal_met", true}, {"reason", "met"}, {"final_summary", "all good"}}}});
  return rules;
}

// The most requests the fake AI had in flight at once.
int PeakInFlight(const testing::FakeAiClient& ai) {
  // Asks the fake AI's process for its "/__stats" document over HTTP and reads peak_in_flight from
  // it.
  const std::string body = RunToCompletion([&]() -> Task<std::string> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    HttpRequest request;
    request.method = "GET";
    request.url = ai.process().base_url() + "/__stats";
    co_return (co_await client->Send(std::move(request))).body;
  }());
  return json::parse(body).at("peak_in_flight").get<int>();
}

// A complete case with one step whose text ends "for <id>", which is what AgentRules' slow rule
// can match.
ordered_json StepCase(const std::string& id, const std::string& url) {
  return {{"test_case_id", id},
          {"test_case_name", "Home - " + id},
          {"overall_description", "Checks the home page."},
          {"url", url},
          {"test_steps", {"Look at the page for " + id}},
          {"validation_conditions", "The page is shown"}};
}

// The same four cases run with 1 and then 3 workers. Each run's results.json files are collected
// by folder, and both runs must give identical files, all passing. With 3 workers, the action for
// "one" is held until a second request is in flight, so the tests must overlap. The measured peak
// must fall between min(workers, 2) and workers.
TEST_F(TestWorkerTest, ParallelTestsLeaveTheResultsOfTheSequentialRun) {
  const std::string url = site_.Url127() + "/index.html";
  std::vector<ordered_json> batch;
  for (const char* id : {"one", "two", "three", "four"}) batch.push_back(StepCase(id, url));

  std::map<int, std::map<std::string, std::string>> results;  // workers -> id -> results.json
  for (const int workers : {1, 3}) {
    SCOPED_TRACE(workers);
    // With workers to spare, the first test's action waits (a minute at most)
    // for another test's request: the tests surely overlap.
    testing::FakeAiClient ai(AgentRules(workers > 1 ? "for one" : "",
                                        {{"hold_until_in_flight", 2}, {"delay_ms", 60000}}));
    TempFolder out;
    // Quiet supplies the AI and turns video off; the browser, output and scratch are then set by
    // hand, bypassing RunBatch.
    TestWorkerOptions run = Quiet(ai.Context());
    run.workers = workers;
    run.out_dir = out.path();
    run.browser = testing::TestBrowserOptions();
    run.scratch_dir = scratch_.path();
    RunToCompletion(vantrel::RunTestCases(TestCasesReadBack(ordered_json(batch)), run, log_));
    for (const auto& entry :
         std::filesystem::directory_iterator(out.path() / AI_EXEC_RESULTS_DIR)) {
      // Keyed by folder name, so the two runs compare id by id.
      results[workers][entry.path().filename().string()] = ReadFile(entry.path() / "results.json");
    }
    // One request per test at a time, so the peak tells how many ran at once.
    const int peak = PeakInFlight(ai);
    EXPECT_LE(peak, workers);
    // One worker gives exactly 1; three workers give 2 or 3.
    EXPECT_GE(peak, std::min(workers, 2));
  }
  ASSERT_EQ(results[1].size(), 4u);
  // The maps must match in keys and in the exact bytes of every file.
  EXPECT_EQ(results[1], results[3]);
  for (const auto& [id, result] : results[1])
    EXPECT_EQ(ordered_json::parse(result)["success"], true) << id;
  EXPECT_TRUE(log_.errors.empty());
}

// With 2 workers, each malformed case fails by itself. Its reason reads "Test case \"<name>\"
// cannot run: " followed by the fault, naming the key. The well-formed case still passes.
TEST_F(TestWorkerTest, ATestCaseThatCannotRunFailsAloneNamingTheKeyAtFault) {
  testing::FakeAiClient ai(AgentRules());
  const std::string url = site_.Url127() + "/index.html";
  struct Case {
    std::string id;
    std::function<void(ordered_json&)> spoil;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"listed-condition",
       [](ordered_json& c) {
         c["validation_conditions"] = {"a", "b"};
       },
       "Test case \"Home - listed-condition\" cannot run: Test case key 'validation_conditions' "
       "must be a string; found: [\"a\", \"b\"]"},
      {"object-steps",
       [](ordered_json& c) {
         c["test_steps"] = {{{"action", "look"}}};
       },
       "Test case \"Home - object-steps\" cannot run: Test case key 'test_steps': Script steps "
       "must be a list of strings; found: {\"action\": \"look\"}"},
      {"no-url", [](ordered_json& c) { c.erase("url"); },
       "Test case \"Home - no-url\" cannot run: Test case lacks the required key 'url'."},
  };
  std::vector<ordered_json> batch;
  for (const Case& c : cases) {
    batch.push_back(StepCase(c.id, url));
    c.spoil(batch.back());
  }
  // Without test_case_id there is no results folder to write to, so this failure appears only
  // among the log's errors.
  ordered_json nameless = StepCase("nameless", url);
  nameless.erase("test_case_id");
  batch.push_back(nameless);
  batch.push_back(StepCase("good", url));
  TestWorkerOptions run = Quiet(ai.Context());
  run.workers = 2;
  RunBatch(batch, run);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const ordered_json result = ReadJsonFile(ResultsDir(c.id) / "results.json");
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["reason"], c.reason);
  }
  EXPECT_EQ(ReadJsonFile(ResultsDir("good") / "results.json")["success"], true);
  EXPECT_NE(std::find(log_.errors.begin(), log_.errors.end(),
                      "Test case \"Home - nameless\" cannot run: Test case lacks the required key "
                      "'test_case_id'."),
            log_.errors.end());
}

// The main browser process (below the driver) or the driver itself.
enum class Victim { kBrowser, kDriver };

// Polls exec.log every 50 ms, for up to 60 s, until "Begin execution." appears. It then waits 500
// ms and sends SIGKILL to every descendant of this process that matches the victim. The driver is
// a "node" process whose parent is this process. The browser is a process whose name contains
// "chrom" and whose parent is named "node". If the log never shows the line, the test fails.
void KillWhenTestRuns(const std::filesystem::path& exec_log, Victim victim) {
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
    if (!std::filesystem::exists(exec_log) ||
        ReadFile(exec_log).find("Begin execution.") == std::string::npos) {
      continue;
    }
    // The victim's action answer is delayed by 3000 ms, so the kill lands while the test is
    // mid-action.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the agent's slow request
    const auto processes = testing::Descendants(getpid());
    for (const auto& [pid, info] : processes) {
      const bool is_driver = info.parent == getpid() && info.name == "node";
      const auto parent = processes.find(info.parent);
      const bool is_browser = info.name.find("chrom") != std::string::npos &&
                              parent != processes.end() && parent->second.name == "node";
      if (victim == Victim::kDriver ? is_driver : is_browser) kill(pid, SIGKILL);
    }
    return;
  }
  ADD_FAILURE() << "the test never began";
}

// For each victim, the killed test fails with a reason naming what stopped. Its broken-off
// recording leaves neither a .webm nor a replay.mp4. The next test in the batch still runs, passes
// and keeps its replay.
TEST_F(TestWorkerTest, ADeadBrowserOrDriverFailsItsTestAndTheNextOneRuns) {
  struct Case {
    Victim victim;
    std::string reason_start;
  };
  const std::vector<Case> cases = {
      {Victim::kBrowser, "The browser closed or crashed during the test."},
      {Victim::kDriver, "The browser driver stopped during the test."},
  };
  const std::string url = site_.Url127() + "/index.html";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason_start);
    testing::FakeAiClient ai(AgentRules("for victim", {{"delay_ms", 3000}}));
    TempFolder out;
    TestWorkerOptions run{.ai = ai.Context()};  // with video: a broken-off recording must not stay
    run.out_dir = out.path();
    run.browser = testing::TestBrowserOptions();
    run.scratch_dir = scratch_.path();
    // The killer thread watches while RunToCompletion blocks this thread, and is joined once the
    // batch ends.
    std::thread killer(KillWhenTestRuns, TestCaseResultsDir(out.path(), "victim") / "exec.log",
                       c.victim);
    RunToCompletion(vantrel::RunTestCases(
        TestCasesReadBack(
            ordered_json::array({StepCase("victim", url), StepCase("survivor", url)})),
        run, log_));
    killer.join();

    const ordered_json victim =
        ReadJsonFile(TestCaseResultsDir(out.path(), "victim") / "results.json");
    EXPECT_EQ(victim["success"], false);
    EXPECT_TRUE(victim["reason"].get<std::string>().starts_with(c.reason_start)) << victim;
    EXPECT_TRUE(FileNamesWithExtension(TestCaseResultsDir(out.path(), "victim"), ".webm").empty());
    EXPECT_FALSE(std::filesystem::exists(TestCaseResultsDir(out.path(), "victim") / "replay.mp4"));
    const std::filesystem::path survivor = TestCaseResultsDir(out.path(), "survivor");
    EXPECT_EQ(ReadJsonFile(survivor / "results.json")["success"], true);
    EXPECT_TRUE(std::filesystem::is_regular_file(survivor / "replay.mp4"));
  }
}

}  // namespace
}  // namespace vantrel
