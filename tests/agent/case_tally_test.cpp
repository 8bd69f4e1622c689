// Counting how a batch of test cases ended from the folders the worker left.
#include "agent/case_tally.h"

#include <gtest/gtest.h>

#include "agent/case_folder.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

TEST(TestTallyTest, PassedFailedAndTestsWithoutAUsableResult) {
  TempDir run;
  auto result = [&](const std::string& id, const std::string& text) {
    const auto folder = TestCaseResultsDir(run.path(), id);
    std::filesystem::create_directories(folder);
    WriteFile(folder / "results.json", text);
  };
  result("passed", R"({"success": true, "reason": "", "summary": ""})");
  result("also passed", R"({"success": true})");
  result("failed", R"({"success": false, "reason": "step 2 failed"})");
  result("garbled", "{not json");
  result("no verdict", R"({"success": "yes"})");
  std::filesystem::create_directories(TestCaseResultsDir(run.path(), "skipped"));
  const ordered_json test_cases = {
      {{"test_case_id", "passed"}},     {{"test_case_id", "also passed"}},
      {{"test_case_id", "failed"}},     {{"test_case_id", "garbled"}},
      {{"test_case_id", "no verdict"}}, {{"test_case_id", "skipped"}},
      {{"test_case_id", "never run"}},  {{"title", "no identifier"}},
      ordered_json("not a test case")};
  const TestTally tally = TallyTestResults(run.path(), TestCasesReadBack(test_cases));
  EXPECT_EQ(tally.passed, 2);
  EXPECT_EQ(tally.failed, 1);
  EXPECT_EQ(tally.without_result, 6);
}

}  // namespace
}  // namespace vantrel::testing
