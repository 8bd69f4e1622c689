/*
 * Turns a tests file (a JSON object of key to test case) into the test cases to run, and runs them
 * as the custom-tests phase. SelectTests checks the whole selection up front: it parses each
 * entry, points it at the run's URL, checks it, and refuses shared test_case_ids, so every mistake
 * surfaces before a browser starts. ExecTests hands the list to RunTestPhase through a source that
 * logs each test before returning it.
 */
#include "pipeline/custom_tests.h"

#include "agent/case_label.h"
#include "agent/case_worker.h"
#include "pipeline/execution_phase.h"
#include "support/errors.h"
#include "support/run_folder.h"

namespace vantrel::custom_tests {
namespace {

// Each test's verdict is filed under its test_case_id: two keys that give
// the same one are a mistake in the file, named before any browser starts.
void RefuseSharedIds(const std::vector<TestCase>& tests, const std::vector<std::string>& keys) {
  // Positions index keys because tests was built in key order and each key added exactly one test,
  // so position n in tests is key n.
  const auto shared = SharedTestCaseIds(tests);
  if (shared.empty()) return;
  std::string named;
  for (const auto& [id, positions] : shared) {
    // Separates ids with "; ", e.g. "a" (keys "k1" "k2"); "b" (keys "k3" "k4").
    named += named.empty() ? "" : "; ";
    named += "\"" + id + "\" (keys";
    for (std::size_t position : positions) named += " \"" + keys[position] + "\"";
    named += ")";
  }
  throw Error("Test cases of the tests file share a test_case_id; each test needs its own: " +
              named);
}

}  // namespace

std::vector<std::string> SelectedKeys(const ordered_json& tests_file,
                                      const std::optional<std::string>& test_key) {
  // A named key gives a one-element list without looking at the file; SelectTests checks
  // beforehand that the key exists.
  if (test_key) return {*test_key};
  std::vector<std::string> keys;
  for (const auto& [key, test_case] : tests_file.items()) keys.push_back(key);
  return keys;
}

std::vector<TestCase> SelectTests(const ordered_json& tests_file,
                                  const std::optional<std::string>& test_key,
                                  const std::string& url, const std::filesystem::path& tests_path) {
  if (!tests_file.is_object()) {
    throw Error("Tests file does not hold a JSON object of key to test case: " +
                tests_path.string());
  }
  // Checked before the loop, so at() below never meets a missing key: every other key comes from
  // the file's own items.
  if (test_key && !tests_file.contains(*test_key))
    throw Error("Test key provided but not found in provided tests file: " + *test_key);
  std::vector<TestCase> tests;
  for (const std::string& key : SelectedKeys(tests_file, test_key)) {
    const ordered_json& entry = tests_file.at(key);
    if (!entry.is_object())
      throw Error("Test case \"" + key + "\" of the tests file is not a JSON object.");
    TestCase test_case;
    FromJson(entry, test_case, JsonPath(tests_path.string()).Key(key));
    // Set after parsing and before the check, so CheckTestCase judges the address this run uses.
    test_case.Set("url", url);
    try {
      CheckTestCase(test_case);
    } catch (const Error& failure) {
      // The key is prefixed so the user can find the failing entry in the file.
      throw Error("Test case \"" + key + "\" of the tests file cannot run: " + failure.what());
    }
    tests.push_back(std::move(test_case));
  }
  RefuseSharedIds(tests, SelectedKeys(tests_file, test_key));
  return tests;
}

Task<void> ExecTests(TestPhaseOptions options, std::vector<TestCase> tests, Log& log) {
  // Captures tests and log by reference, which holds because RunTestPhase is awaited below;
  // co_return hands the phase a copy of tests.
  auto source = [&]() -> Task<std::vector<TestCase>> {
    log.Write("Begin custom tests.");
    log.Write("Total custom tests: " + std::to_string(tests.size()));
    // The log names what it ran, for whoever reads it after the run.
    for (std::size_t i = 0; i < tests.size(); ++i) {
      log.Write("Custom test " + std::to_string(i + 1) + ": " + TestCaseLabel(tests[i]));
    }
    co_return tests;
  };
  // RunTestPhase calls source only after the setup script is ready, so the test list is logged
  // after setup preparation.
  co_await RunTestPhase(std::move(options), meta_stamp::CUSTOM_TESTS, source, log);
  log.Write("Custom tests complete.");
}

}  // namespace vantrel::custom_tests
