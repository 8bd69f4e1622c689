/*
 * Runs a batch of test cases for one run folder. The scratch folder, the optional setup script and
 * the test cases are prepared first, then every case runs against one browser driver. A driver
 * started here is stopped even when the cases fail. Only a successful run stamps meta.json and
 * writes the done line.
 */
#include "authoring/test_phase.h"

#include <exception>

#include "agent/setup_script.h"
#include "agent/test_worker.h"
#include "authoring/keyed_records.h"
#include "authoring/scratch_folder.h"
#include "browser/driver/driver.h"
#include "support/json_write.h"
#include "support/time_util.h"

namespace vantrel {

void StampMetaTime(const std::filesystem::path& run_dir, const std::string& key) {
  const std::filesystem::path meta_file = run_dir / "meta.json";
  // A run folder without meta.json is left as it is.
  if (!std::filesystem::is_regular_file(meta_file)) return;
  ordered_json meta = ReadJsonFile(meta_file);
  meta[key] = UtcNowSeconds();
  WriteJsonFileAtomically(meta_file, meta);
}

Task<void> RunTestPhase(const TestPhaseRun& run, BrowserConfig browser_cfg, TestCaseSource source,
                        std::string done_line, Log& log) {
  ScratchFolder scratch(run.run_dir / "scratch", log);
  std::optional<ordered_json> setup_script =
      co_await Prepare(run.setup_script_prompt, run.setup_script_file_path,
                       run.run_cfg.global_prompt, run.run_cfg.custom_prompt, log);
  const std::vector<ordered_json> test_cases = co_await source();
  TestWorkerOptions worker;
  worker.app_name = run.run_cfg.app_name;
  worker.team = run.run_cfg.team;
  worker.label = run.run_cfg.label;
  worker.disable_video = run.disable_video;
  worker.max_actions = run.max_actions;
  worker.setup_script = std::move(setup_script);
  // The sessions share one driver: the caller's, or one started for the
  // batch, so that each test does not pay for starting its own.
  DriverHandle own_driver;
  if (!browser_cfg.shared_driver) {
    own_driver = co_await driver::Driver::Start();
    browser_cfg.shared_driver = own_driver;
  }
  std::exception_ptr failure;
  try {
    // The failure is kept rather than rethrown at once, so that a driver started here can still be
    // stopped first.
    co_await RunTestCases(log, browser_cfg, scratch.path(), run.run_dir, test_cases, worker);
  } catch (...) {
    failure = std::current_exception();
  }
  if (own_driver) {
    browser_cfg.shared_driver.reset();
    try {
      co_await own_driver->Stop();
    } catch (const std::exception& stop_failure) {
      // A stop failure is only logged, so it cannot hide a failure of the test cases.
      log.OnError({.msg = "Failed to stop the browser driver.", .exp = &stop_failure});
    }
    own_driver.reset();  // released while the loop still runs
  }
  if (failure) std::rethrow_exception(failure);
  StampMetaTime(run.run_dir, run.meta_time_key);
  log.Write(done_line);
}

}  // namespace vantrel
