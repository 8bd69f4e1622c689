#include "agent/case_tally.h"

#include "agent/case_folder.h"
#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {

TestCaseResult ReadTestCaseResult(const std::filesystem::path& out_dir, const TestCase& test_case) {
  TestCaseResult read;
  const ordered_json& id = test_case.Field("test_case_id");
  if (!id.is_string()) return read;
  read.folder = TestCaseResultsDir(out_dir, id.get<std::string>());
  const auto results = *read.folder / TEST_RESULT_FILE;
  try {
    if (std::filesystem::is_regular_file(results))
      read.result = ResultReadBack(ReadJsonFile(results));
  } catch (const std::exception&) {
    // An unreadable file is a test without a result.
  }
  return read;
}

TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<TestCase>& test_cases) {
  TestTally tally;
  for (const TestCase& test_case : test_cases) {
    const std::optional<TestResult> result = ReadTestCaseResult(out_dir, test_case).result;
    if (!result) {
      ++tally.without_result;
    } else if (result->success) {
      ++tally.passed;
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
    if (!result || !result->error) return;
    if (first_reason.empty()) first_reason = result->reason;
  }
  throw Error("all " + std::to_string(test_cases.size()) +
              " tests could not run for want of an answer from the AI; the first: " + first_reason);
}

}  // namespace vantrel
