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

Task<void> RunDynamicChecks(TestPhaseOptions options, PageData page_data, int max_tests, Log& log) {
  const RunOptions run_cfg = options.run_cfg;
  const std::filesystem::path run_dir = options.run_dir;
  auto generate = [&]() -> Task<std::vector<ordered_json>> {
    log.Write("Begin dynamic checks.");
    std::vector<ordered_json> test_cases =
        co_await GenerateForRun(page_data, run_cfg, max_tests, run_dir, log);
    log.Write("Total dynamic checks: " + std::to_string(test_cases.size()));
    co_return test_cases;
  };
  co_await RunTestPhase(std::move(options), "dynamic_time", generate, "Dynamic checks complete.",
                        log);
}

}  // namespace vantrel::dynamic_checks
