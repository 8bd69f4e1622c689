#include "pipeline/test_phase.h"

#include "agent/setup_script.h"
#include "agent/test_tally.h"
#include "agent/test_worker.h"
#include "authoring/keyed_records.h"
#include "authoring/scratch_folder.h"
#include "support/json_write.h"
#include "support/run_meta_stamp.h"

namespace vantrel {

Task<void> RunTestPhase(const TestPhaseRun& run, BrowserOptions browser_cfg, TestCaseSource source,
                        std::string done_line, Log& log) {
  ScratchFolder scratch(run.run_dir / "scratch", log);
  std::optional<ordered_json> setup_script =
      co_await Prepare(run.setup_script_prompt, run.setup_script_file_path,
                       run.run_cfg.global_prompt, run.run_cfg.custom_prompt, log);
  const std::vector<ordered_json> test_cases = co_await source();
  const TestWorkerOptions worker{.browser = std::move(browser_cfg),
                                 .scratch_dir = scratch.path(),
                                 .out_dir = run.run_dir,
                                 .app_name = run.run_cfg.app_name,
                                 .team = run.run_cfg.team,
                                 .label = run.run_cfg.label,
                                 .disable_video = run.disable_video,
                                 .max_actions = run.max_actions,
                                 .setup_script = std::move(setup_script),
                                 .workers = run.workers,
                                 .recordings = run.recordings};
  co_await RunTestCases(test_cases, worker, log);
  RaiseWhenNoTestCouldRun(run.run_dir, test_cases);
  StampRunMeta(run.run_dir, run.meta_time_key, log);
  log.Write(done_line);
}

}  // namespace vantrel
