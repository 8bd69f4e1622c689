// How each test case of a run ended, read back from its results folder, in
// the terms CI systems use: passed, failed, could not run because the AI
// gave no answer (an error, no verdict on the site), broke before its
// result, or never ran.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/test_case.h"

namespace vantrel {

enum class TestOutcome { kPassed, kFailed, kError, kBroken, kNotRun };

struct ExecutedTest {
  std::string name;
  TestOutcome outcome = TestOutcome::kNotRun;
  std::chrono::duration<double> took{};  // until results.json; zero when unknown
  std::optional<std::chrono::system_clock::time_point> started;
  std::string message;  // the validation's reason, or why it broke or did not run
  std::string details;  // the validation's summary and reason
  std::optional<std::filesystem::path> folder;  // none: the test case has no identifier
};

// One entry per test case, in their order, with the times the run recorded
// (agent/test_times.h).
std::vector<ExecutedTest> ReadExecutedTests(const std::filesystem::path& run_dir,
                                            const std::vector<TestCase>& test_cases);

}  // namespace vantrel
