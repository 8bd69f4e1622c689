/*
 * Reads how each test case of a run ended from its results folder and sorts it into a CI outcome
 * with a message and details. ReadExecutedTests loads the run's test times once and hands them to
 * ReadExecutedTest for each case, so the entries keep the order of test_cases.
 */
#include "export/executed_tests.h"

#include "agent/case_folder.h"
#include "agent/case_label.h"
#include "agent/case_tally.h"
#include "agent/test_times.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

ExecutedTest ReadExecutedTest(const fs::path& run_dir, const RunTestTimes& times,
                              const TestCase& test_case) {
  const TestCaseResult read = ReadTestCaseResult(run_dir, test_case);
  ExecutedTest test{.name = TestCaseLabel(test_case), .folder = read.folder};
  if (read.folder) {
    const TestTimes test_times = times.Of(*read.folder);
    test.started = test_times.started;
    if (test_times.took) test.took = *test_times.took;
  }
  if (read.result) {
    // A result with success passes; without it, an absent or empty error means the validation
    // failed and any error text means the AI gave no answer.
    test.outcome = read.result->success                      ? TestOutcome::kPassed
                   : read.result->error.value_or("").empty() ? TestOutcome::kFailed
                                                             : TestOutcome::kError;
    const std::string& reason = read.result->reason;
    const std::string& summary = read.result->summary;
    test.message = reason.empty() ? summary : reason;
    // Example: summary "Cart is empty" and reason "Button missing" give both lines; an empty
    // summary, or one equal to the reason, gives the reason alone.
    test.details = summary.empty() || summary == reason ? reason : summary + "\n" + reason;
  } else if (test.started) {
    test.outcome = TestOutcome::kBroken;
    // The error_code keeps exists from throwing; a folder that cannot be checked reads as having
    // no results.json.
    std::error_code error;
    test.message = fs::exists(*read.folder / TEST_RESULT_FILE, error)
                       ? "The test's results.json is unreadable or has no verdict."
                       : "The test stopped before its result was recorded.";
  } else {
    test.message = read.folder ? "The test was not run." : "The test case has no identifier.";
  }
  return test;
}

}  // namespace

std::vector<ExecutedTest> ReadExecutedTests(const fs::path& run_dir,
                                            const std::vector<TestCase>& test_cases) {
  // The run's times are read once and shared by all the cases.
  const RunTestTimes times{RunFolder(run_dir)};
  std::vector<ExecutedTest> tests;
  for (const TestCase& test_case : test_cases) {
    tests.push_back(ReadExecutedTest(run_dir, times, test_case));
  }
  return tests;
}

}  // namespace vantrel
