// The dynamic-checks phase: generates test cases for a captured page
// (ai_gen_dynamic_checks.json) and runs them at once with the test worker
// into the run's ai_exec_results/. The standard checks run it after the
// feedback; the `dynamic-checks` command runs it on a saved run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_options.h"
#include "page/page_data.h"
#include "support/event_loop.h"
#include "support/log.h"
#include "support/options.h"

namespace vantrel::dynamic_checks {

inline constexpr const char* GENERATED_FILE = "ai_gen_dynamic_checks.json";
inline constexpr const char* LOG_FILE = "dynamic_checks.log";

// The generated test cases of the page, tied to the run's application and
// label, also written as run_dir/ai_gen_dynamic_checks.json.
Task<std::vector<ordered_json>> GenerateForRun(const PageData& page_data, const RunOptions& run_cfg,
                                               int max_tests, const std::filesystem::path& run_dir,
                                               Log& log);

// Stamps dynamic_time into an existing run_dir/meta.json; run_dir/scratch
// is removed afterwards, on failure too, unless it existed before.
Task<void> RunDynamicChecks(std::filesystem::path run_dir, BrowserOptions browser_cfg,
                            bool disable_video, RunOptions run_cfg, PageData page_data,
                            int max_actions, int max_tests, int workers,
                            std::optional<std::string> setup_script_prompt,
                            std::optional<std::filesystem::path> setup_script_file_path, Log& log);

}  // namespace vantrel::dynamic_checks
