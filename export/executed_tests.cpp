#include "export/executed_tests.h"

#include <chrono>

#include "agent/test_case_label.h"
#include "agent/test_tally.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* TEST_INFO_FILE = "test_info.json";
constexpr const char* RESULTS_FILE = "results.json";

std::optional<fs::file_time_type> WriteTime(const fs::path& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return time;
}

ExecutedTest ReadExecutedTest(const fs::path& run_dir, const ordered_json& test_case) {
  const TestCaseResult read = ReadTestCaseResult(run_dir, test_case);
  ExecutedTest test{.name = TestCaseLabel(test_case), .folder = read.folder};
  if (read.folder) {
    test.started = WriteTime(*read.folder / TEST_INFO_FILE);
    const auto ended = WriteTime(*read.folder / RESULTS_FILE);
    if (test.started && ended && *ended > *test.started) {
      test.seconds = std::chrono::duration<double>(*ended - *test.started).count();
    }
  }
  if (read.success) {
    test.outcome = *read.success                                 ? TestOutcome::kPassed
                   : FieldText(read.result, "error", "").empty() ? TestOutcome::kFailed
                                                                 : TestOutcome::kError;
    const std::string reason = FieldText(read.result, "reason", "");
    const std::string summary = FieldText(read.result, "summary", "");
    test.message = reason.empty() ? summary : reason;
    test.details = summary.empty() || summary == reason ? reason : summary + "\n" + reason;
  } else if (test.started) {
    test.outcome = TestOutcome::kBroken;
    std::error_code error;
    test.message = fs::exists(*read.folder / RESULTS_FILE, error)
                       ? "The test's results.json is unreadable or has no verdict."
                       : "The test stopped before its result was recorded.";
  } else {
    test.message = read.folder ? "The test was not run." : "The test case has no identifier.";
  }
  return test;
}

}  // namespace

std::vector<ExecutedTest> ReadExecutedTests(const fs::path& run_dir,
                                            const std::vector<ordered_json>& test_cases) {
  std::vector<ExecutedTest> tests;
  for (const ordered_json& test_case : test_cases) {
    tests.push_back(ReadExecutedTest(run_dir, test_case));
  }
  return tests;
}

}  // namespace vantrel
