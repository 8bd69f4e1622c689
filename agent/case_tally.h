// How a batch of test cases ended, read back from the results folders the
// worker left: the counts that close a command's output, and each test
// case's result for the files that CI systems read.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "records/test_case.h"
#include "records/test_result.h"

namespace vantrel {

// One test case's result as its folder holds it.
struct TestCaseResult {
  std::optional<std::filesystem::path> folder;  // none: the test case has no identifier
  std::optional<TestResult> result;             // none: no usable results.json
};

// Reads <out_dir>/ai_exec_results/<test case>/results.json (ResultReadBack);
// a missing or unreadable file gives no result.
TestCaseResult ReadTestCaseResult(const std::filesystem::path& out_dir, const TestCase& test_case);

// Whether any action of the test's results folder did something to the
// page (ActsOnPage; an action folder without a readable action name counts
// as acting); a test whose model answered every step with noop did not.
bool ActedOnPage(const std::filesystem::path& test_dir);

// "Passed without any action": the verdict shown for a passed test that
// never acted on the page, so that nobody takes it for a real pass.
inline constexpr const char* PASSED_WITHOUT_ACTION = "Passed without any action";

struct TestTally {
  int passed = 0;
  int passed_without_action = 0;  // counted in passed too
  int failed = 0;
  int errors = 0;          // could not run: the AI gave no answer
  int without_result = 0;  // skipped, or stopped before its results.json
};

// The results of each test case, counted.
TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<TestCase>& test_cases);

// "Tests: 3 passed (1 without any action), 1 failed", with the tests that
// could not run and those without a result when there are any.
std::string TestsText(const TestTally& tally);

// Raises Error "all <n> tests could not run for want of an answer from the
// AI; the first: <its reason>" when there were tests and none could run for
// want of an answer: an outage of the AI is no verdict on the site.
void RaiseWhenNoTestCouldRun(const std::filesystem::path& out_dir,
                             const std::vector<TestCase>& test_cases);

}  // namespace vantrel
