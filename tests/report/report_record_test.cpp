// The report record: issue ranking, feedback, executed tests and their steps.
#include "report/report_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "agent/replay_drift.h"
#include "agent/test_times.h"
#include "audit/rule_issues.h"
#include "report/summary.h"
#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Every test here builds its inputs through this helper, so only the run folder and the reviewed
// issues vary. Label, load timing 0.42, URL and the four brand fields are fixed. Passing nullptr
// stands for a run whose reviewed issues are absent.
report::ReportInputs Inputs(const fs::path& run, ordered_json issues_reviewed) {
  return {.label = "HOME",
          .screenshot_path = run / "screenshot.png",
          .domcontentloaded_timing = 0.42,
          .url = "http://127.0.0.1:9/",
          .issues_reviewed = std::move(issues_reviewed),
          .out_dir = run,
          .brand_name = "Vantrel",
          .brand_icon = "https://vantrel.dev/logo.png",
          .brand_url = "https://vantrel.dev",
          .brand_report_headline = "AI Test Report"};
}

// Collects each issue's bug_title in the record's own order, so a ranking can be compared as one
// vector.
std::vector<std::string> Titles(const ordered_json& record) {
  std::vector<std::string> titles;
  for (const auto& issue : record["issues_per_page"]) titles.push_back(issue["bug_title"]);
  return titles;
}

// The record's key list must match exactly, order included. For a run folder with nothing in it,
// the target fields are empty strings, the test and feedback maps are empty objects, and the issue
// list is an empty array. Page data is still built from the inputs, with total_dynamic 0.
TEST(ReportRecordTest, HasTheFourteenKeysInOrderAndEmptyPartsForAnEmptyRun) {
  TempDir dir;
  ordered_json record = ToJson(report::Generate(Inputs(dir.path(), nullptr)));
  std::vector<std::string> keys;
  // ordered_json keeps insertion order, so collecting keys from items() checks the order the
  // record writes them in, not only their presence.
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "brand_name", "brand_icon", "brand_url", "brand_report_headline", "label",
                      "target_name", "target_icon_url", "ai_exec_results_per_page", "num_passed",
                      "num_failed", "issues_per_page", "page_data_per_page",
                      "user_feedback_per_page", "version"}));
  EXPECT_EQ(record["target_name"], "");
  EXPECT_EQ(record["target_icon_url"], "");
  EXPECT_EQ(record["ai_exec_results_per_page"], ordered_json::object());
  EXPECT_EQ(record["issues_per_page"], ordered_json::array());
  EXPECT_EQ(record["user_feedback_per_page"], ordered_json::object());
  // The page data takes its values from Inputs: domcontentloaded_timing becomes load_time, and the
  // screenshot path becomes a plain string.
  EXPECT_EQ(record["page_data_per_page"],
            ordered_json({{"page_label", "HOME"},
                          {"load_time", 0.42},
                          {"screenshot_url", (dir.path() / "screenshot.png").string()},
                          {"url", "http://127.0.0.1:9/"},
                          {"total_dynamic", 0}}));
}

// Ranking must be by priority descending and stable. The inputs 3, 5 ("first"), 9, 5 ("second")
// come out as 9, first five, second five, 3, so the two equal fives keep their input order.
TEST(ReportRecordTest, IssuesRankHighestPriorityFirstAndEqualOnesKeepTheirOrder) {
  TempDir dir;
  ordered_json reviewed = ReviewedIssues({TestIssue("three", 3), TestIssue("first five", 5),
                                          TestIssue("nine", 9), TestIssue("second five", 5)});
  // A passed entry with no issue in it is added to the list; the expected titles still number
  // four, so such an entry yields no report issue.
  reviewed["passed_issues"].push_back({{"review", "an entry without an issue"}});
  ordered_json record = ToJson(report::Generate(Inputs(dir.path(), reviewed)));
  EXPECT_EQ(Titles(record),
            (std::vector<std::string>{"nine", "first five", "second five", "three"}));
  for (const auto& issue : record["issues_per_page"]) {
    // Every ranked issue gets the page screenshot as its screenshot_url, whatever the issue itself
    // carried.
    EXPECT_EQ(issue["screenshot_url"], (dir.path() / "screenshot.png").string());
  }
}

// With null reviewed issues the record has no issues, and SummaryInput gives an empty bugs list
// and a bugcount of 0. With two issues, "a" (priority 2) stays ahead of "b" (priority 9). So the
// summary input keeps the reviewed order rather than the report's ranking.
TEST(ReportRecordTest, NullReviewedIssuesGiveNoIssuesAndASummaryInputWithoutBugs) {
  TempDir dir;
  EXPECT_EQ(ToJson(report::Generate(Inputs(dir.path(), nullptr)))["issues_per_page"].size(), 0u);
  ordered_json input = summary::SummaryInput("HOME", 1.5, nullptr);
  EXPECT_EQ(input, ordered_json({{"label", "HOME"},
                                 {"page_load_time", 1.5},
                                 {"bugs", ordered_json::array()},
                                 {"bugcount", 0}}));
  ordered_json with_bugs =
      summary::SummaryInput("HOME", 1.5, ReviewedIssues({TestIssue("a", 2), TestIssue("b", 9)}));
  EXPECT_EQ(with_bugs["bugcount"], 2);
  EXPECT_EQ(with_bugs["bugs"][0]["bug_title"], "a");
}

// feedback.json is read into user_feedback_per_page as it stands, with the page screenshot added
// as screenshot_url.
TEST(ReportRecordTest, FeedbackIsReadWithTheScreenshotAdded) {
  TempDir dir;
  WriteJsonFile(dir.path() / "feedback.json",
                {{"overall_score", 7}, {"user_persona_feedback", ordered_json::array()}});
  ordered_json feedback =
      ToJson(report::Generate(Inputs(dir.path(), nullptr)))["user_feedback_per_page"];
  EXPECT_EQ(feedback["overall_score"], 7);
  EXPECT_EQ(feedback["screenshot_url"], (dir.path() / "screenshot.png").string());
}

// Step 0 ("start") never appears among test_steps. Each remaining step's text is prefixed with its
// number, and a step whose kind is "setup" also gets "(setup)". Steps are ordered by their folder
// number read as a number, not as text.
TEST(ReportRecordTest, ExecutedTestsCarryTheirStepsWithoutTheInitialRecord) {
  TempDir dir;
  const auto run = dir.path();
  WriteTestFolder(run, "passing", "Sign in works", true,
                  {{0, "test", "start", nullptr},
                   {1, "setup", "Open the menu", Action("click_element", "the menu hides it")},
                   {2, "test", "Sign in", Action("input_text", "")}});
  // Folders 10 and 2 sort as numbers; "notes" is not a step.
  WriteTestFolder(run, "numbered", "Numbered steps", false,
                  {{0, "test", "start", nullptr},
                   {10, "test", "tenth", {{"reason", "no action named"}}},
                   {2, "test", "second", nullptr}});
  // A non-numeric folder under steps would break numeric sorting if read; the expected two steps
  // show it is skipped.
  fs::create_directories(TestCaseResultsDir(run, "numbered") / "steps" / "notes");
  // A test with no passed value and no steps stands for one that never finished.
  WriteTestFolder(run, "unfinished", "Never finished", nullptr, {});
  // Neither folder is a test folder; the by_name count of 3 below shows both are skipped.
  fs::create_directories(run / AI_EXEC_RESULTS_DIR / "not_a_test");
  fs::create_directories(run / AI_EXEC_RESULTS_DIR / ".DS_Store");

  ordered_json record = ToJson(report::Generate(Inputs(run, nullptr)));
  // The unfinished test counts as failed, so failed means did not pass: 1 passed, 2 failed, and
  // total_dynamic 3.
  EXPECT_EQ(record["num_passed"], 1);
  EXPECT_EQ(record["num_failed"], 2);
  EXPECT_EQ(record["page_data_per_page"]["total_dynamic"], 3);
  ASSERT_EQ(record["ai_exec_results_per_page"].size(), 1u);
  // Keyed by test name because the order of tests within the area is not what this test asserts.
  std::map<std::string, ordered_json> by_name;
  for (const auto& test : record["ai_exec_results_per_page"]["dynamic"]) {
    EXPECT_EQ(test["area"], "dynamic");
    by_name[test["test_name"]] = test;
  }
  ASSERT_EQ(by_name.size(), 3u);

  const ordered_json& passing = by_name["Sign in works"];
  EXPECT_EQ(passing["test_passed"], true);
  EXPECT_EQ(passing["test_description"], "Checks Sign in works");
  EXPECT_EQ(passing["test_case_info"]["app_name"], "APP");
  EXPECT_EQ(passing["test_result"]["reason"], "Ended");
  ASSERT_EQ(passing["test_steps"].size(), 2u);
  // A setup step keeps its action name and reason and reads "1. (setup) Open the menu", with
  // result "Success".
  EXPECT_EQ(passing["test_steps"][0]["step_reasoning"],
            ordered_json({{"action", "click_element"},
                          {"reason", "the menu hides it"},
                          {"test_step", "1. (setup) Open the menu"},
                          {"result", "Success"}}));
  EXPECT_EQ(passing["test_steps"][1]["step_reasoning"]["test_step"], "2. Sign in");
  // An empty reason stays an empty string rather than being dropped or replaced.
  EXPECT_EQ(passing["test_steps"][1]["step_reasoning"]["reason"], "");
  // The step picture is action_screenshot.png inside that step's numbered folder.
  EXPECT_EQ(
      passing["test_steps"][1]["step_image_path"],
      (TestCaseResultsDir(run, "passing") / "steps" / "2" / "action_screenshot.png").string());

  // The evidence of each step and of the test: the page after the step, the
  // final page, the video when there is one, durations from the records' times.
  const fs::path passing_dir = TestCaseResultsDir(run, "passing");
  // The page after a step is that step's screenshot.png, and the final picture is the last step's
  // one. A test without a video gets an empty video_path, not a missing key.
  EXPECT_EQ(passing["test_steps"][1]["step_after_image_path"],
            (passing_dir / "steps" / "2" / "screenshot.png").string());
  EXPECT_EQ(passing["final_image_path"], (passing_dir / "steps" / "2" / "screenshot.png").string());
  EXPECT_EQ(passing["video_path"], "");
  EXPECT_GE(passing["test_steps"][0]["duration_seconds"].get<double>(), 0.0);
  EXPECT_GE(passing["duration_seconds"].get<double>(), 0.0);

  const ordered_json& numbered = by_name["Numbered steps"];
  ASSERT_EQ(numbered["test_steps"].size(), 2u);
  // Step 2 sorts before step 10. With null action info, both action and reason read "Error
  // loading" and the result is "Failed".
  EXPECT_EQ(numbered["test_steps"][0]["step_reasoning"], ordered_json({{"action", "Error loading"},
                                                                       {"reason", "Error loading"},
                                                                       {"test_step", "2. second"},
                                                                       {"result", "Failed"}}));
  // Action info without an action name yields "Unknown" rather than the loading error.
  EXPECT_EQ(numbered["test_steps"][1]["step_reasoning"]["action"], "Unknown");
  EXPECT_EQ(numbered["test_steps"][1]["step_reasoning"]["test_step"], "10. tenth");

  const ordered_json& unfinished = by_name["Never finished"];
  EXPECT_EQ(unfinished["test_passed"], false);
  EXPECT_TRUE(unfinished["test_result"].is_null());
  EXPECT_EQ(unfinished["test_steps"], ordered_json::array());
  // Without results.json the test result and duration are null, and the test counts as not passed.
  EXPECT_TRUE(unfinished["duration_seconds"].is_null()) << "no results.json, no end";
}

// The test phase records its tests' times when it ends, so a
// copy of the run folder (whose files get new times) reports the same
// durations as the original.
TEST(ReportRecordTest, ACopiedRunFolderKeepsTheDurationsItsTestPhaseRecorded) {
  // Worked example: test_info is written at 0 ms, step 0 at 500, step 1 at 2500, step 2 at 5500
  // and results at 7000. So the test lasts 7.0 s, step 1 lasts 2.0 s (2500−500) and step 2 lasts
  // 3.0 s (5500−2500). Each step is measured from the previous record's time.
  TempDir dir;
  const fs::path run = dir.path() / "run";
  const fs::path test_dir = WriteTestFolder(run, "sign-in", "Sign in works", true,
                                            {{0, "test", "start", nullptr},
                                             {1, "test", "Open the menu", Action("click", "")},
                                             {2, "test", "Sign in", Action("input_text", "")}});
  // Starting an hour back keeps these times far from the "now" the copy gets, so durations read
  // from file times would differ clearly.
  const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const std::pair<fs::path, std::chrono::milliseconds> WRITES[] = {
      {test_dir / "test_info.json", std::chrono::milliseconds(0)},
      {test_dir / "steps" / "0" / "action_info.json", std::chrono::milliseconds(500)},
      {test_dir / "steps" / "1" / "action_info.json", std::chrono::milliseconds(2500)},
      {test_dir / "steps" / "2" / "action_info.json", std::chrono::milliseconds(5500)},
      {test_dir / "results.json", std::chrono::milliseconds(7000)}};
  for (const auto& [file, after] : WRITES) fs::last_write_time(file, start + after);
  // Times must be recorded while the original files still carry the set times; recording after the
  // copy would capture the new ones.
  RecordTestTimes(RunFolder(run),
                  TestCasesReadBack(ordered_json::array({{{"test_case_id", "sign-in"}}})),
                  Log::Silent());

  const fs::path copy = dir.path() / "copy";
  fs::copy(run, copy, fs::copy_options::recursive);
  // Every file in the copy gets the same current time; durations taken from file times would then
  // come out near zero.
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now());
  }

  // The original and the copy must report identical durations.
  for (const fs::path& folder : {run, copy}) {
    const ordered_json record = ToJson(report::Generate(Inputs(folder, nullptr)));
    const ordered_json& test = record["ai_exec_results_per_page"]["dynamic"][0];
    EXPECT_DOUBLE_EQ(test["duration_seconds"].get<double>(), 7.0) << folder;
    ASSERT_EQ(test["test_steps"].size(), 2u) << folder;
    EXPECT_DOUBLE_EQ(test["test_steps"][0]["duration_seconds"].get<double>(), 2.0) << folder;
    EXPECT_DOUBLE_EQ(test["test_steps"][1]["duration_seconds"].get<double>(), 3.0) << folder;
  }
}

// A run with every part: tests, ranked issues, feedback and rule issues.
ordered_json FullRecordFile(const fs::path& run) {
  // Two tests are written; only "replayed" gets a drift file, with one failed step, so exactly one
  // test carries a replay below.
  WriteTestFolder(run, "passing", "Sign in works", true,
                  {{0, "test", "start", nullptr}, {1, "test", "Sign in", Action("click", "")}});
  const fs::path replayed =
      WriteTestFolder(run, "replayed", "Browse", false, {{0, "test", "start", nullptr}});
  WriteJsonFile(replayed / DRIFT_FILE, Drift{.steps = {{.step_num = 1,
                                                        .step_text = "Open the page",
                                                        .outcome = StepOutcome::kFailed,
                                                        .why = "gone",
                                                        .recorded = {{"tag", "a"}}}},
                                             .ai_requests = 1,
                                             .took = std::chrono::milliseconds(1250)}
                                           .ToJson());
  // Feedback and rule issues are written so every optional part of the record is present for the
  // round trip.
  WriteJsonFile(run / "feedback.json", {{"overall_score", 7}});
  WriteJsonFile(run / RULE_ISSUES_FILE, ordered_json::array({{{"rule_id", "image-alt"}}}));
  return ToJson(
      report::Generate(Inputs(run, ReviewedIssues({TestIssue("low", 2), TestIssue("high", 9)}))));
}

// report.json read into ReportRecord and written back must give the same file bytes. Issues keep
// their ranking ("high" first), and rule issues read back as present.
TEST(ReportRecordTest, ReadsReportJsonBackToTheSameBytes) {
  TempDir dir;
  const ordered_json file = FullRecordFile(dir.path());
  report::ReportRecord record;
  FromJson(file, record, JsonPath("report.json"));
  ASSERT_EQ(record.dynamic_tests.size(), 2u);
  EXPECT_EQ(std::count_if(record.dynamic_tests.begin(), record.dynamic_tests.end(),
                          [](const report::ReportTest& test) {
                            return test.replay && test.replay->steps.size() == 1;
                          }),
            1);
  ASSERT_EQ(record.issues_per_page.size(), 2u);
  EXPECT_EQ(record.issues_per_page[0].View().Text(IssueField::kTitle), "high");
  ASSERT_TRUE(record.rule_issues_per_page.has_value());
  EXPECT_EQ(ToFileJson(ToJson(record)), ToFileJson(file));

  // Without tests the area map stays an empty object.
  TempDir empty;
  // Reading the bare record into the same object that held the full one must give the bare bytes,
  // so FromJson leaves nothing from the earlier read.
  const ordered_json bare = ToJson(report::Generate(Inputs(empty.path(), nullptr)));
  FromJson(bare, record, JsonPath("report.json"));
  EXPECT_EQ(ToFileJson(ToJson(record)), ToFileJson(bare));
}

// Each case either replaces the value at a JSON pointer with a wrongly typed one or removes it
// (nullopt). The message names the field by its dotted path, with list indices in brackets.
TEST(ReportRecordTest, AWrongTypedOrMissingFieldOfReportJsonNamesItsPath) {
  TempDir dir;
  testing::ExpectFieldErrors<report::ReportRecord>(
      FullRecordFile(dir.path()),
      {
          {"/num_passed", "1", "report.json.num_passed: expected a whole number, not a text"},
          {"/ai_exec_results_per_page/dynamic", ordered_json::object(),
           "report.json.ai_exec_results_per_page.dynamic: expected a list, not an object"},
          {"/ai_exec_results_per_page/dynamic/0/test_steps/0/duration_seconds", "1.5",
           "report.json.ai_exec_results_per_page.dynamic[0].test_steps[0].duration_seconds: "
           "expected a number, not a text"},
          {"/ai_exec_results_per_page/dynamic/0/test_passed", std::nullopt,
           "report.json.ai_exec_results_per_page.dynamic[0].test_passed: missing"},
          {"/issues_per_page/0", ordered_json::array(),
           "report.json.issues_per_page[0]: expected an object, not a list"},
          {"/page_data_per_page/total_dynamic", std::nullopt,
           "report.json.page_data_per_page.total_dynamic: missing"},
          {"/user_feedback_per_page", ordered_json::array(),
           "report.json.user_feedback_per_page: expected an object, not a list"},
          {"/version", std::nullopt, "report.json.version: missing"},
      },
      "report.json");
}

}  // namespace
}  // namespace vantrel::testing
