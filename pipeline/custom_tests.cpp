#include "pipeline/custom_tests.h"

#include "agent/test_worker.h"
#include "pipeline/test_phase.h"
#include "support/errors.h"

namespace vantrel::custom_tests {

std::vector<ordered_json> SelectTests(const ordered_json& tests_file,
                                      const std::optional<std::string>& test_key,
                                      const std::string& url,
                                      const std::filesystem::path& tests_path) {
  if (!tests_file.is_object()) {
    throw Error("Tests file does not hold a JSON object of key to test case: " +
                tests_path.string());
  }
  std::vector<std::pair<std::string, ordered_json>> chosen;
  if (test_key) {
    auto found = tests_file.find(*test_key);
    if (found == tests_file.end()) {
      throw Error("Test key provided but not found in provided tests file: " + *test_key);
    }
    chosen.emplace_back(*test_key, *found);
  } else {
    for (const auto& [key, test_case] : tests_file.items()) chosen.emplace_back(key, test_case);
  }
  std::vector<ordered_json> tests;
  for (auto& [key, test_case] : chosen) {
    if (!test_case.is_object())
      throw Error("Test case \"" + key + "\" of the tests file is not a JSON object.");
    test_case["url"] = url;
    try {
      CheckTestCase(test_case);
    } catch (const Error& failure) {
      throw Error("Test case \"" + key + "\" of the tests file cannot run: " + failure.what());
    }
    tests.push_back(std::move(test_case));
  }
  return tests;
}

Task<void> ExecTests(std::filesystem::path run_dir, BrowserOptions browser_cfg, bool disable_video,
                     RunOptions run_cfg, std::vector<ordered_json> tests, int max_actions,
                     int workers, std::optional<std::string> setup_script_prompt,
                     std::optional<std::filesystem::path> setup_script_file_path, Log& log) {
  TestPhaseRun run{run_dir,
                   disable_video,
                   run_cfg,
                   max_actions,
                   std::move(setup_script_prompt),
                   std::move(setup_script_file_path),
                   "custom_tests_time",
                   workers};
  auto source = [&]() -> Task<std::vector<ordered_json>> {
    log.Write("Begin custom tests.");
    log.Write("Total custom tests: " + std::to_string(tests.size()));
    co_return tests;
  };
  co_await RunTestPhase(run, std::move(browser_cfg), source, "Custom tests complete.", log);
}

}  // namespace vantrel::custom_tests
