#include "agent/case_tally.h"

#include "agent/case_folder.h"
#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {

TestCaseResult ReadTestCaseResult(const std::filesystem::path& out_dir,
                                  const ordered_json& test_case) {
  TestCaseResult read{.folder = std::nullopt, .success = std::nullopt, .result = nullptr};
  const auto id = test_case.is_object() ? test_case.find("test_case_id") : test_case.end();
  if (id == test_case.end() || !id->is_string()) return read;
  read.folder = TestCaseResultsDir(out_dir, id->get<std::string>());
  const auto results = *read.folder / TEST_RESULT_FILE;
  try {
    if (std::filesystem::is_regular_file(results)) read.result = ReadJsonFile(results);
  } catch (const std::exception&) {
    // An unreadable file is a test without a result.
  }
  if (read.result.is_object() && read.result.value("success", ordered_json()).is_boolean()) {
    read.success = read.result["success"].get<bool>();
  }
  return read;
}

TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<ordered_json>& test_cases) {
  TestTally tally;
  for (const ordered_json& test_case : test_cases) {
    const TestCaseResult read = ReadTestCaseResult(out_dir, test_case);
    if (!read.success) {
      ++tally.without_result;
    } else if (*read.success) {
      ++tally.passed;
    } else if (read.result.contains("error")) {
      ++tally.errors;
    } else {
      ++tally.failed;
    }
  }
  return tally;
}

void RaiseWhenNoTestCouldRun(const std::filesystem::path& out_dir,
                             const std::vector<ordered_json>& test_cases) {
  if (test_cases.empty()) return;
  std::string first_reason;
  for (const ordered_json& test_case : test_cases) {
    const TestCaseResult read = ReadTestCaseResult(out_dir, test_case);
    if (!read.result.is_object() || !read.result.contains("error")) return;
    if (first_reason.empty()) first_reason = read.result.value("reason", "");
  }
  throw Error("all " + std::to_string(test_cases.size()) +
              " tests could not run for want of an answer from the AI; the first: " + first_reason);
}

}  // namespace vantrel
