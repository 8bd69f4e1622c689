// Custom test runs: test cases prepared earlier (generated, imported or
// written by hand) run against a URL given on the command line, with their
// results filed under a run folder beside the run's other results.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/execution_phase.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"
#include "support/options.h"
#include "support/task.h"

namespace vantrel::custom_tests {

inline constexpr const char* LOG_FILE = "custom_tests.log";

// The keys of the tests to run: test_key, or all in file order.
std::vector<std::string> SelectedKeys(const ordered_json& tests_file,
                                      const std::optional<std::string>& test_key);

// The test cases of a tests file to run (all in file order, or the one of
// test_key), each pointed at url. Raises, before any browser starts, for a
// file that is no JSON object of key to TestCase, a test_key the file lacks
// ("Test key provided but not found in provided tests file: <key>"), a
// test case the worker could not run (naming its key and the problem) and
// test cases that share a test_case_id (naming it and their keys).
std::vector<TestCase> SelectTests(const ordered_json& tests_file,
                                  const std::optional<std::string>& test_key,
                                  const std::string& url, const std::filesystem::path& tests_path);

// Runs tests with the worker into the run folder; stamps custom_tests_time
// into an existing meta.json. The run's scratch folder is removed
// afterwards, on failure too, unless it existed before.
Task<void> ExecTests(TestPhaseOptions options, std::vector<TestCase> tests, Log& log);

}  // namespace vantrel::custom_tests
