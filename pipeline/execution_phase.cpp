/*
 * Runs one phase of prepared test cases. It sets up the run's scratch folder, prepares a setup
 * script when none is given, gets the cases from source, runs them, records their times, raises
 * when none could run, and stamps the phase's time.
 */
#include "pipeline/execution_phase.h"

#include "agent/case_tally.h"
#include "agent/setup_script.h"
#include "agent/test_times.h"
#include "authoring/scratch_folder.h"
#include "support/run_folder.h"

namespace vantrel {

Task<void> RunTestPhase(TestPhaseOptions options, std::string meta_time_key, TestCaseSource source,
                        Log& log) {
  const RunFolder run(options.worker.out_dir);
  // Stays alive until the coroutine ends, so worker.scratch_dir stays valid for the whole run.
  ScratchFolder scratch(run.Scratch(), log);
  TestWorkerOptions& worker = options.worker;
  worker.scratch_dir = scratch.path();
  if (!worker.setup_script) {
    worker.setup_script =
        co_await Prepare(worker.ai, std::move(options.setup_script_prompt),
                         std::move(options.setup_script_file_path),
                         std::move(options.custom_prompt), std::move(options.global_prompt), log);
  }
  std::vector<TestCase> test_cases = co_await source();
  co_await RunTestCases(test_cases, worker, log);
  RecordTestTimes(run, test_cases, log);
  RaiseWhenNoTestCouldRun(run.root(), test_cases);
  // Stamped last, so the time is written only when no earlier step raised.
  run.Stamp(meta_time_key, log);
}

}  // namespace vantrel
