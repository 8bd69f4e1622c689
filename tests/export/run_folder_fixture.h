// Small run folders for the result-file tests: test case results folders as
// the worker leaves them (test_info.json, results.json, steps/<n>/ with
// action screenshots) and a reviewed-issues record as the review leaves it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/action_record.h"
#include "agent/case_folder.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {

struct TestCaseFixture {
  std::string id;
  bool started = true;                   // test_info.json written
  std::optional<std::string> results;    // results.json text
  std::vector<int> screenshot_actions;   // steps/<n>/action_screenshot.png
  std::vector<std::string> actions;      // steps/<1..>/action_info.json's action names
  std::chrono::milliseconds took{1500};  // between test_info.json and results.json
};

// Writes the folder of one test case under run_dir.
inline void WriteTestCase(const std::filesystem::path& run_dir, const TestCaseFixture& test) {
  namespace fs = std::filesystem;
  const fs::path folder = TestCaseResultsDir(run_dir, test.id);
  fs::create_directories(folder / "steps" / "0");
  const auto start = fs::file_time_type::clock::now() - std::chrono::hours(1);
  if (test.started) {
    WriteFile(folder / "test_info.json", R"({"test_case": {}})");
    fs::last_write_time(folder / "test_info.json", start);
  }
  if (test.results) {
    WriteFile(folder / "results.json", *test.results);
    fs::last_write_time(folder / "results.json", start + test.took);
  }
  for (int action : test.screenshot_actions) {
    const fs::path dir = folder / "steps" / std::to_string(action);
    fs::create_directories(dir);
    WriteFile(dir / ACTION_SCREENSHOT_FILE, "png");
  }
  for (std::size_t i = 0; i < test.actions.size(); ++i) {
    const fs::path dir = folder / "steps" / std::to_string(i + 1);
    fs::create_directories(dir);
    WriteJsonFile(dir / ACTION_INFO_FILE,
                  {{"generation_conversation", {{"action_name", test.actions[i]}}}});
  }
}

// issues_reviewed.json holding the issues as passed ones.
inline void WriteReviewedIssues(const std::filesystem::path& run_dir,
                                const std::vector<ordered_json>& issues) {
  ordered_json passed = ordered_json::array();
  for (const auto& issue : issues) {
    passed.push_back({{"issue", issue}, {"confidence_score", 9}, {"is_real_bug", true}});
  }
  WriteJsonFile(run_dir / "issues_reviewed.json",
                {{"review_metadata", {{"confidence_threshold", 9}}}, {"passed_issues", passed}});
}

}  // namespace vantrel::testing
