#include "pipeline/dynamic_checks.h"

#include "authoring/generate.h"
#include "authoring/keyed_records.h"
#include "pipeline/test_phase.h"
#include "support/json_write.h"

namespace vantrel::dynamic_checks {

Task<std::vector<ordered_json>> GenerateForRun(const PageData& page_data, const RunOptions& run_cfg,
                                               int max_tests, const std::filesystem::path& run_dir,
                                               Log& log) {
  std::vector<ordered_json> test_cases =
      co_await Generate(log, page_data, max_tests, run_cfg.custom_prompt);
  for (auto& test_case : test_cases) {
    test_case["app_name"] = run_cfg.app_name;
    test_case["label"] = run_cfg.label;
  }
  ordered_json listed = ordered_json::array();
  for (const auto& test_case : test_cases) listed.push_back(test_case);
  WriteJsonFile(run_dir / GENERATED_FILE, listed);
  co_return test_cases;
}

Task<void> RunDynamicChecks(std::filesystem::path run_dir, BrowserOptions browser_cfg,
                            bool disable_video, RunOptions run_cfg, PageData page_data,
                            int max_actions, int max_tests, int workers,
                            std::optional<std::string> setup_script_prompt,
                            std::optional<std::filesystem::path> setup_script_file_path, Log& log) {
  TestPhaseRun run{.run_dir = run_dir,
                   .disable_video = disable_video,
                   .run_cfg = run_cfg,
                   .max_actions = max_actions,
                   .setup_script_prompt = std::move(setup_script_prompt),
                   .setup_script_file_path = std::move(setup_script_file_path),
                   .meta_time_key = "dynamic_time",
                   .workers = workers};
  auto generate = [&]() -> Task<std::vector<ordered_json>> {
    log.Write("Begin dynamic checks.");
    std::vector<ordered_json> test_cases =
        co_await GenerateForRun(page_data, run_cfg, max_tests, run_dir, log);
    log.Write("Total dynamic checks: " + std::to_string(test_cases.size()));
    co_return test_cases;
  };
  co_await RunTestPhase(run, std::move(browser_cfg), generate, "Dynamic checks complete.", log);
}

}  // namespace vantrel::dynamic_checks
