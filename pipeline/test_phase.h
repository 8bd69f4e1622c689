// What the two phases that run prepared test cases in the browser share
// (the dynamic checks and the custom tests): the scratch folder, the setup
// script, the worker run with the run's names, and the phase's end time in
// the run's meta.json.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_options.h"
#include "support/event_loop.h"
#include "support/json.h"
#include "support/log.h"
#include "support/options.h"

namespace vantrel {

// How a phase runs its test cases: the run folder, the browser, the run's
// names and prompts, the limits, the setup script and what to replay.
struct TestPhaseOptions {
  std::filesystem::path run_dir;
  BrowserOptions browser_cfg;
  RunOptions run_cfg;
  int max_actions = DEFAULT_MAX_ACTIONS;
  int workers = 1;  // tests at once
  std::optional<std::string> setup_script_prompt;
  std::optional<std::filesystem::path> setup_script_file_path;
  std::map<std::string, ordered_json> recordings;  // by test_case_id: replayed
};

// The test cases of one phase: built once the setup script is ready (the
// dynamic checks generate theirs there), then run.
using TestCaseSource = std::function<Task<std::vector<ordered_json>>()>;

// Creates run_dir/scratch unless it exists (and removes it again on every
// path when it did not), prepares the setup script, runs the worker on the
// source's test cases into run_dir (on browser_cfg's driver, or on one
// started for the batch and stopped after it), up to workers at once, and
// stamps meta_time_key ("dynamic_time", "custom_tests_time") into an
// existing meta.json. done_line is logged after the stamp.
Task<void> RunTestPhase(TestPhaseOptions options, std::string meta_time_key, TestCaseSource source,
                        std::string done_line, Log& log);

}  // namespace vantrel
