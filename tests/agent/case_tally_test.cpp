// Counting how a batch of test cases ended from the folders the worker left.
#include "agent/case_tally.h"

#include <gtest/gtest.h>

#include "agent/case_folder.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

// The tally reads results.json in each test case's results folder. A boolean success of true
// counts as passed and false as failed. All the rest count as without_result: garbled JSON, a
// non-boolean success, a folder without results, no folder at all, an entry without test_case_id,
// and an entry that is not an object. That gives 6 here.
TEST(TestTallyTest, PassedFailedAndTestsWithoutAUsableResult) {
  TempDir run;
  // Writes the text as results.json in the folder TestCaseResultsDir gives for the id, the same
  // place the tally looks.
  auto result = [&](const std::string& id, const std::string& text) {
    const auto folder = TestCaseResultsDir(run.path(), id);
    std::filesystem::create_directories(folder);
    WriteFile(folder / "results.json", text);
  };
  result("passed", R"({"success": true, "reason": "", "summary": ""})");
  // A result holding nothing but success: true still counts as passed.
  result("also passed", R"({"success": true})");
  result("failed", R"({"success": false, "reason": "step 2 failed"})");
  result("garbled", "{not json");
  result("no verdict", R"({"success": "yes"})");
  // A folder with no results.json, as a test that never finished leaves.
  std::filesystem::create_directories(TestCaseResultsDir(run.path(), "skipped"));
  const ordered_json test_cases = {
      {{"test_case_id", "passed"}},     {{"test_case_id", "also passed"}},
      {{"test_case_id", "failed"}},     {{"test_case_id", "garbled"}},
      {{"test_case_id", "no verdict"}}, {{"test_case_id", "skipped"}},
      {{"test_case_id", "never run"}},  {{"title", "no identifier"}},
      ordered_json("not a test case")};
  // TestCasesReadBack converts the JSON list, and the unusable entries still reach the tally and
  // land in without_result.
  const TestTally tally = TallyTestResults(run.path(), TestCasesReadBack(test_cases));
  EXPECT_EQ(tally.passed, 2);
  EXPECT_EQ(tally.failed, 1);
  EXPECT_EQ(tally.without_result, 6);
}

// A pass none of whose actions did something to the page is counted apart.
TEST(TestTallyTest, PassesWithoutAnyActionOnThePage) {
  struct Case {
    std::vector<ordered_json> actions;  // each step's action name; null: no readable record
    bool acted;
  };
  // Per this table, a test whose actions are only noop, wait, verify and fail did not act on the
  // page. An empty list also counts as not acting. Any other action name counts as acting, and so
  // does a record with no readable action name.
  const std::vector<Case> cases = {
      {{}, false},
      {{"noop", "noop"}, false},
      {{"wait", "verify", "fail"}, false},
      {{"noop", "go_to_url"}, true},
      {{"click_element"}, true},
      {{nullptr}, true},  // no evidence of an idle test
  };
  TempDir run;
  std::vector<ordered_json> test_cases;
  // Each case gets its own results folder. Step folders are numbered from 1, and the step 0 folder
  // holds no action record.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string id = "test" + std::to_string(i);
    const auto folder = TestCaseResultsDir(run.path(), id);
    std::filesystem::create_directories(folder / "steps" / "0");  // the page before any action
    for (std::size_t step = 0; step < cases[i].actions.size(); ++step) {
      const auto step_dir = folder / "steps" / std::to_string(step + 1);
      std::filesystem::create_directories(step_dir);
      const ordered_json& name = cases[i].actions[step];
      WriteJsonFile(step_dir / "action_info.json",
                    name.is_null()
                        ? ordered_json::object()
                        : ordered_json{{"generation_conversation", {{"action_name", name}}}});
    }
    // Every case passes, so the tally counts all six as passed and the three idle ones apart.
    WriteFile(folder / "results.json", R"({"success": true})");
    EXPECT_EQ(ActedOnPage(folder), cases[i].acted) << ordered_json(cases[i].actions).dump();
    test_cases.push_back({{"test_case_id", id}});
  }
  const TestTally tally = TallyTestResults(run.path(), TestCasesReadBack(test_cases));
  EXPECT_EQ(tally.passed, 6);
  EXPECT_EQ(tally.passed_without_action, 3);
}

}  // namespace
}  // namespace vantrel::testing
