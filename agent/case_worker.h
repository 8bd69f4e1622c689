// The test worker: runs a batch of test cases, up to `workers` at a time on
// one driver, each in a browser context of its own (or, with a browser
// profile, a browser on its own copy of it) that opens with a branded page
// about the test (so that the recorded video starts with it), and leaves one
// results folder per test case under <out_dir>/ai_exec_results/. The tests
// run as coroutines on the command's event loop; with one worker they run in
// list order, one after another.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "browser/browser_options.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"
#include "support/options.h"
#include "support/task.h"

namespace vantrel {

// Tests at once when the user sets nothing. A test waits on the AI for most
// of its time (a browser context costs little CPU between actions), so
// several share the cores well; the memory of four contexts fits any
// developer machine or CI runner.
inline constexpr int DEFAULT_TEST_WORKERS = 4;

struct TestWorkerOptions {
  BrowserOptions browser;
  std::filesystem::path scratch_dir;  // must exist
  std::filesystem::path out_dir;
  std::string app_name;
  std::string team;
  std::string label;
  int max_actions = DEFAULT_MAX_ACTIONS;
  std::optional<ordered_json> setup_script;
  int workers = 1;  // tests at once; below 1 counts as 1
  // Recordings (replay scripts) by test_case_id: those tests are replayed.
  std::map<std::string, ordered_json> recordings;
  AiContext ai;
};

// Raises the error the worker would raise for a test case it cannot run
// (test_case_id, url or overall_description missing, steps or parameters
// malformed), so a caller can refuse it before a browser starts.
void CheckTestCase(const TestCase& test_case);

// The identifiers that more than one of test_cases carries, each with the
// positions of the test cases that carry it. Results are filed by
// identifier, so such test cases would share one folder and one verdict.
std::map<std::string, std::vector<std::size_t>> SharedTestCaseIds(
    const std::vector<TestCase>& test_cases);

// test_cases: test_case_id (each its own: shared ones are refused with an
// Error naming them before a browser starts), url and overall_description
// required. Each executed test leaves its replay script beside its results;
// one with a usable recording in options is replayed (one that cannot be
// used is named in a line of the log and the test runs with the agent).
// Results are on disk, the same whatever the order in which the tests end.
// A test case whose folder cannot be cleared or whose information page
// cannot be opened is skipped with a logged error; one that cannot run as
// written, or whose browser, context or driver fails,
// gets a failed result with the reason, and the others go on (a dead
// browser is launched again, a dead driver started again once). Only a
// stopped command (a refused AI key, a spent token budget) ends the batch; a
// file of a test that could not be written (FileWriteError) is raised after
// the batch as an error of the run, never taken for the test's verdict.
Task<void> RunTestCases(const std::vector<TestCase>& test_cases, const TestWorkerOptions& options,
                        Log& log);

}  // namespace vantrel
