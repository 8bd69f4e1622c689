// The test worker: runs a batch of test cases one after another, each in a
// fresh browser that opens with a branded page about the test (so that the
// recorded video starts with it), and leaves one results folder per test
// case under <out_dir>/ai_exec_results/.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "browser/browser_config.h"
#include "support/event_loop.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

inline constexpr int DEFAULT_WORKER_MAX_ACTIONS = 10;

struct TestWorkerOptions {
  BrowserConfig browser;
  std::filesystem::path scratch_dir;  // must exist
  std::filesystem::path out_dir;
  std::string app_name;
  std::string team;
  std::string label;
  bool disable_video = false;
  int max_actions = DEFAULT_WORKER_MAX_ACTIONS;
  std::optional<ordered_json> setup_script;
};

// Raises the error the worker would raise for a test case it cannot run (not
// an object, test_case_id, url or overall_description missing, steps or
// parameters malformed), so a caller can refuse it before a browser starts.
void CheckTestCase(const ordered_json& test_case);

// test_cases: TestCase objects (test_case_id, url and overall_description
// required). Results are on disk; a test case whose folder cannot be
// cleared or whose information page cannot be opened is skipped with a
// logged error, any other failure ends the batch.
Task<void> RunTestCases(const std::vector<ordered_json>& test_cases,
                        const TestWorkerOptions& options, Log& log);

}  // namespace vantrel
