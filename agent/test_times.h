// When each test of a run started and how long it and each of its actions
// took. The worker leaves these only as its files' write times, which a copy
// of the run folder does not keep; so the phase that ran the tests records
// them when it ends, in the run's test_times.json (by results folder name),
// and readers take them from there. A run recorded before that has only its
// files' times, which are then read.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/test_case.h"
#include "support/json.h"
#include "support/json_fields.h"
#include "support/log.h"
#include "support/run_folder.h"

namespace vantrel {

struct TestTimes {
  using Seconds = std::chrono::duration<double>;

  std::optional<std::chrono::system_clock::time_point> started;  // test_info.json written
  std::optional<Seconds> took;                                   // until results.json
  // One per action folder after the first (the page before any action): the
  // time since the action before.
  std::vector<std::optional<Seconds>> steps;
};

// {"started": UTC seconds, "seconds", "step_seconds": [...]}, null for what is unknown.
ordered_json ToJson(const TestTimes& times);
// Raises JsonFieldError naming the path of a value of the wrong type.
void FromJson(const ordered_json& value, TestTimes& out, const JsonPath& path);

// Seconds as the files hold them: a number, or null when unknown.
ordered_json SecondsJson(const std::optional<TestTimes::Seconds>& seconds);
// Seconds read back: nothing for null, JsonFieldError for what is no number.
std::optional<TestTimes::Seconds> SecondsOf(const ordered_json& value, const JsonPath& path);

// The times as the files of test_dir give them.
TestTimes MeasuredTestTimes(const std::filesystem::path& test_dir);

// Records in the run's test_times.json the times of each test case's
// results folder that the worker left, beside those recorded before. A file
// that cannot be written costs a warning: the times are bookkeeping.
void RecordTestTimes(const RunFolder& run, const std::vector<TestCase>& test_cases, Log& log);

// The times of a run's tests: those recorded, else measured.
class RunTestTimes {
 public:
  explicit RunTestTimes(const RunFolder& run);
  TestTimes Of(const std::filesystem::path& test_dir) const;

 private:
  ordered_json recorded_;  // test_times.json, or null
};

}  // namespace vantrel
