// The recordings custom-tests keeps beside a tests file ("tests.json" ->
// "tests.replays.json"), keyed like it, so that a repository can keep its
// tests and their recordings together: each run replaces the recording of
// every test that passed, and `--replay` replays from them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel::custom_tests {

std::filesystem::path KeptRecordingsPath(const std::filesystem::path& tests_path);

// The kept recordings of the tests to run (SelectTests' order and keys), by
// their test_case_id. A file that is missing or unreadable gives none and a
// line saying so: the tests run with the agent.
std::map<std::string, ordered_json> KeptRecordings(const std::filesystem::path& tests_path,
                                                   const std::vector<std::string>& keys,
                                                   const std::vector<TestCase>& tests, Log& log);

// Replaces the kept recording of each test that passed in run_dir with its
// new one; the others stay. An unreadable file is moved aside first, not
// overwritten.
void KeepRecordings(const std::filesystem::path& tests_path, const std::vector<std::string>& keys,
                    const std::vector<TestCase>& tests, const std::filesystem::path& run_dir,
                    Log& log);

}  // namespace vantrel::custom_tests
