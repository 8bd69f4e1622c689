/*
 * Gathers a browser test phase's settings into one TestPhaseOptions record. The worker part takes
 * the browser settings, the run folder as output, the run's naming fields, limits and AI context;
 * the setup source and prompts sit beside it.
 */
#include "cli/commands/test_phase_options.h"

namespace vantrel {

TestPhaseOptions TestPhaseOptionsOf(const BrowserOptions& browser_cfg, const RunOptions& run_cfg,
                                    const std::filesystem::path& run_dir, int max_actions,
                                    int workers, const SetupSource& setup, const AiContext& ai) {
  return {.worker = {.browser = browser_cfg,
                     .out_dir = run_dir,
                     .app_name = run_cfg.app_name,
                     .team = run_cfg.team,
                     .label = run_cfg.label,
                     .max_actions = max_actions,
                     .workers = workers,
                     .ai = ai},
          .setup_script_prompt = setup.prompt,
          .setup_script_file_path = setup.file_path,
          .custom_prompt = run_cfg.custom_prompt,
          .global_prompt = run_cfg.global_prompt};
}

}  // namespace vantrel
