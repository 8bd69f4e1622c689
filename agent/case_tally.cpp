/*
 * Reads each test case's results.json from its escaped results folder and sorts the cases into the
 * counts of a TestTally. Passed tests are checked for real page actions, and TestsText turns the
 * counts into one line. RaiseWhenNoTestCouldRun reads the same files again.
 */
#include "agent/case_tally.h"

#include "agent/action_record.h"
#include "agent/case_folder.h"
#include "agent/default_actions.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {

TestCaseResult ReadTestCaseResult(const std::filesystem::path& out_dir, const TestCase& test_case) {
  TestCaseResult read;
  const ordered_json& id = test_case.Field("test_case_id");
  // Without a string identifier there is no folder, so the case counts as without result.
  if (!id.is_string()) return read;
  read.folder = TestCaseResultsDir(out_dir, id.get<std::string>());
  const auto results = *read.folder / TEST_RESULT_FILE;
  // Catches a failed file check, a failed parse and a rejected read-back alike.
  try {
    if (std::filesystem::is_regular_file(results))
      read.result = ResultReadBack(ReadJsonFile(results));
  } catch (const std::exception&) {
    // An unreadable file is a test without a result.
  }
  return read;
}

bool ActedOnPage(const std::filesystem::path& test_dir) {
  const std::vector<std::filesystem::path> folders = ActionFolders(test_dir);
  // The first folder is the record of the page before any action.
  for (std::size_t i = 1; i < folders.size(); ++i) {
    const ordered_json info = ReadJsonFileOrNull(folders[i] / ACTION_INFO_FILE);
    const ordered_json name =
        ValueOr(ValueOr(info, "generation_conversation", nullptr), "action_name", nullptr);
    // A step without a readable action name is no evidence of an idle test.
    if (!name.is_string() || ActsOnPage(name.get<std::string>())) return true;
  }
  return false;
}

TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<TestCase>& test_cases) {
  TestTally tally;
  for (const TestCase& test_case : test_cases) {
    const TestCaseResult read = ReadTestCaseResult(out_dir, test_case);
    const std::optional<TestResult>& result = read.result;
    if (!result) {
      ++tally.without_result;
    } else if (result->success) {
      ++tally.passed;
      if (!ActedOnPage(*read.folder)) ++tally.passed_without_action;
    } else if (result->error) {
      ++tally.errors;
    } else {
      ++tally.failed;
    }
  }
  return tally;
}

void RaiseWhenNoTestCouldRun(const std::filesystem::path& out_dir,
                             const std::vector<TestCase>& test_cases) {
  if (test_cases.empty()) return;
  std::string first_reason;
  for (const TestCase& test_case : test_cases) {
    const std::optional<TestResult> result = ReadTestCaseResult(out_dir, test_case).result;
    // One test without a result, or with a result but no error, means not every test failed for
    // want of an answer.
    if (!result || !result->error) return;
    // The reason comes from the first test in list order.
    if (first_reason.empty()) first_reason = result->reason;
  }
  throw Error("all " + std::to_string(test_cases.size()) +
              " tests could not run for want of an answer from the AI; the first: " + first_reason);
}

std::string TestsText(const TestTally& tally) {
  // With passed 3, passed_without_action 1, failed 1 and the rest 0: "Tests: 3 passed (1 without
  // any action), 1 failed".
  std::string line = "Tests: " + std::to_string(tally.passed) + " passed";
  if (tally.passed_without_action > 0) {
    line += " (" + std::to_string(tally.passed_without_action) + " without any action)";
  }
  line += ", " + std::to_string(tally.failed) + " failed";
  if (tally.errors > 0) {
    line += ", " + std::to_string(tally.errors) + " could not run (the AI gave no answer)";
  }
  if (tally.without_result > 0) {
    line += ", " + std::to_string(tally.without_result) + " without a result";
  }
  return line;
}

}  // namespace vantrel
