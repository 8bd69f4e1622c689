// What the phases that run prepared test cases in the browser share (the
// dynamic checks of `sc` and of `dynamic-checks`, and the custom tests): the
// scratch folder, the setup script, the worker run, the check that some test
// could run, and the phase's end time in the run's meta.json.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "agent/case_worker.h"
#include "records/test_case.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// How a phase runs its test cases. The worker's out_dir is the run folder;
// the phase sets its scratch_dir (the run's scratch folder) and, unless a
// setup script is given ready, its setup script, prepared from the prompt or
// the file with the run's prompts.
struct TestPhaseOptions {
  TestWorkerOptions worker;
  std::optional<std::string> setup_script_prompt;
  std::optional<std::filesystem::path> setup_script_file_path;
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
};

// The test cases of one phase: built once the setup script is ready (the
// dynamic checks generate theirs there), then run.
using TestCaseSource = std::function<Task<std::vector<TestCase>>()>;

// Creates the run's scratch folder unless it exists (and removes it again on
// every path when it did not), prepares the setup script, runs the worker on
// the source's test cases into the run folder (on the browser options'
// driver, or on one started for the batch and stopped after it), records the
// tests' times (agent/test_times.h), raises when
// none could run for want of an AI answer, and stamps meta_time_key
// ("dynamic_time", "custom_tests_time") into an existing meta.json.
Task<void> RunTestPhase(TestPhaseOptions options, std::string meta_time_key, TestCaseSource source,
                        Log& log);

}  // namespace vantrel
