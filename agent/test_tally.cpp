/*
 * Counts passed, failed and result-less tests by reading each case's results.json back from its
 * results folder. A case is passed or failed only when that file parses to an object with a
 * boolean "success". Every other outcome lands in without_result, so the three counts add up to
 * the number of cases.
 */
#include "agent/test_tally.h"

#include "agent/test_case_folder.h"
#include "support/json_write.h"

namespace vantrel {

TestTally TallyTestResults(const std::filesystem::path& out_dir,
                           const std::vector<ordered_json>& test_cases) {
  TestTally tally;
  for (const ordered_json& test_case : test_cases) {
    // A non-object case gets end() as its id without find being called on it, so it counts as
    // without a result.
    const auto id = test_case.is_object() ? test_case.find("test_case_id") : test_case.end();
    std::optional<bool> success;
    if (id != test_case.end() && id->is_string()) {
      const auto results = TestCaseResultsDir(out_dir, id->get<std::string>()) / "results.json";
      try {
        if (std::filesystem::is_regular_file(results)) {
          const ordered_json result = ReadJsonFile(results);
          if (result.is_object() && result.value("success", ordered_json()).is_boolean()) {
            success = result["success"].get<bool>();
          }
        }
      } catch (const std::exception&) {
        // An unreadable file is a test without a result.
      }
    }
    if (!success) {
      ++tally.without_result;
    } else if (*success) {
      ++tally.passed;
    } else {
      ++tally.failed;
    }
  }
  return tally;
}

}  // namespace vantrel
