/*
 * Runs one phase's browser tests: a scratch folder under run_dir, the setup script from its prompt
 * or file, then the source's test cases handed with the run's names and limits to the workers. The
 * no-test check, the meta.json stamp and done_line follow in that order, each only once the step
 * before has returned.
 */
#include "pipeline/test_phase.h"

#include "agent/setup_script.h"
#include "agent/test_tally.h"
#include "agent/test_worker.h"
#include "authoring/keyed_records.h"
#include "authoring/scratch_folder.h"
#include "support/json_write.h"
#include "support/run_meta_stamp.h"

namespace vantrel {

Task<void> RunTestPhase(TestPhaseOptions options, std::string meta_time_key, TestCaseSource source,
                        std::string done_line, Log& log) {
  ScratchFolder scratch(options.run_dir / "scratch", log);
  std::optional<ordered_json> setup_script =
      co_await Prepare(options.setup_script_prompt, options.setup_script_file_path,
                       options.run_cfg.custom_prompt, options.run_cfg.global_prompt, log);
  // The source runs after Prepare, since the dynamic checks build their cases once the setup
  // script exists.
  const std::vector<ordered_json> test_cases = co_await source();
  // The members moved out of options here are not read again below.
  const TestWorkerOptions worker{.browser = std::move(options.browser_cfg),
                                 .scratch_dir = scratch.path(),
                                 .out_dir = options.run_dir,
                                 .app_name = options.run_cfg.app_name,
                                 .team = options.run_cfg.team,
                                 .label = options.run_cfg.label,
                                 .max_actions = options.max_actions,
                                 .setup_script = std::move(setup_script),
                                 .workers = options.workers,
                                 .recordings = std::move(options.recordings)};
  co_await RunTestCases(test_cases, worker, log);
  RaiseWhenNoTestCouldRun(options.run_dir, test_cases);
  StampRunMeta(options.run_dir, meta_time_key, log);
  log.Write(done_line);
}

}  // namespace vantrel
