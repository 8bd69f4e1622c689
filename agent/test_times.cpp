/*
 * Derives test times from files' last write times and keeps them in the run's test_times.json,
 * keyed by results folder name. MeasuredTestTimes reads the write times of the info file, the
 * result file and each action folder's info file. RecordTestTimes merges measured times into the
 * recorded object and rewrites the file. RunTestTimes reads the file once, prefers its entries and
 * falls back to measuring. ToJson and FromJson convert between TestTimes and the stored object,
 * with null for each unknown value.
 */
#include "agent/test_times.h"

#include "agent/action_record.h"
#include "agent/case_folder.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Seconds = TestTimes::Seconds;

std::optional<fs::file_time_type> WriteTime(const fs::path& path) {
  std::error_code error;
  const fs::file_time_type time = fs::last_write_time(path, error);
  // An error such as a missing file gives no time instead of throwing, so absent files only leave
  // fields unknown.
  if (error) return std::nullopt;
  return time;
}

// The time from one file's last write to another's; none when either is
// missing or the later was written first.
std::optional<Seconds> Between(const fs::path& earlier, const fs::path& later) {
  const auto start = WriteTime(earlier);
  const auto end = WriteTime(later);
  // A negative span gives no time rather than a negative duration.
  if (!start || !end || *end < *start) return std::nullopt;
  return Seconds(*end - *start);
}

// test_times.json as an object, or null when the run has none or it is damaged.
ordered_json ReadRecorded(const RunFolder& run) {
  ordered_json recorded = ReadJsonFileOrNull(run.TestTimes());
  // Any non-object becomes null, so callers only need to test is_null or is_object.
  return recorded.is_object() ? recorded : nullptr;
}

}  // namespace

std::optional<Seconds> SecondsOf(const ordered_json& value, const JsonPath& path) {
  if (value.is_null()) return std::nullopt;
  // NumberAt raises for a non-number; a number is taken as seconds, so 2.5 becomes 2.5 s.
  return Seconds(NumberAt(value, path).get<double>());
}

ordered_json SecondsJson(const std::optional<Seconds>& seconds) {
  return seconds ? ordered_json(seconds->count()) : ordered_json(nullptr);
}

ordered_json ToJson(const TestTimes& times) {
  ordered_json steps_json = ordered_json::array();
  for (const auto& step : times.steps) steps_json.push_back(SecondsJson(step));
  // started is stored as seconds since the system clock's epoch, so a time point 1.5 s after the
  // epoch is written as 1.5.
  const std::optional<Seconds> since_epoch =
      times.started ? std::optional<Seconds>(times.started->time_since_epoch()) : std::nullopt;
  return {{"started", SecondsJson(since_epoch)},
          {"seconds", SecondsJson(times.took)},
          {"step_seconds", std::move(steps_json)}};
}

void FromJson(const ordered_json& value, TestTimes& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  // Resetting first means nothing of out's earlier value survives when a member is absent or null.
  out = {};
  if (const auto since_epoch = SecondsOf(Member(object, "started"), path.Key("started"))) {
    // The cast to the clock's integer ticks truncates any fraction finer than one tick.
    out.started = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(*since_epoch));
  }
  out.took = SecondsOf(Member(object, "seconds"), path.Key("seconds"));
  const ordered_json& steps = Member(object, "step_seconds");
  if (steps.is_null()) return;
  const JsonPath steps_path = path.Key("step_seconds");
  // Called only to check the value: it raises JsonFieldError when step_seconds is neither null nor
  // an array.
  ArrayAt(steps, steps_path);
  for (std::size_t i = 0; i < steps.size(); ++i)
    out.steps.push_back(SecondsOf(steps[i], steps_path.Index(i)));
}

TestTimes MeasuredTestTimes(const fs::path& test_dir) {
  TestTimes times;
  if (const auto written = WriteTime(test_dir / TEST_INFO_FILE)) {
    // Converted to the system clock so that ToJson can write it as seconds since the epoch.
    times.started = std::chrono::file_clock::to_sys(*written);
  }
  times.took = Between(test_dir / TEST_INFO_FILE, test_dir / TEST_RESULT_FILE);
  const std::vector<fs::path> folders = ActionFolders(test_dir);
  // Starting at 1 pairs each folder with the one before it: three folders give two steps, and zero
  // or one folders give none.
  for (std::size_t i = 1; i < folders.size(); ++i) {
    times.steps.push_back(
        Between(folders[i - 1] / ACTION_INFO_FILE, folders[i] / ACTION_INFO_FILE));
  }
  return times;
}

void RecordTestTimes(const RunFolder& run, const std::vector<TestCase>& test_cases, Log& log) {
  ordered_json recorded = ReadRecorded(run);
  // A missing or damaged file starts an empty object. Entries of tests not in this batch are kept,
  // and damaged content is replaced.
  if (recorded.is_null()) recorded = ordered_json::object();
  for (const TestCase& test_case : test_cases) {
    const ordered_json& id = test_case.Field("test_case_id");
    if (!id.is_string()) continue;
    const fs::path test_dir = TestCaseResultsDir(run.root(), id.get<std::string>());
    std::error_code error;
    // Only folders holding the info file are recorded; an error while checking counts as absent.
    if (!fs::is_regular_file(test_dir / TEST_INFO_FILE, error)) continue;
    // The key is the escaped folder name, which is what Of looks up. A test measured again
    // overwrites its earlier entry.
    recorded[test_dir.filename().string()] = ToJson(MeasuredTestTimes(test_dir));
  }
  try {
    WriteJsonFile(run.TestTimes(), recorded);
  } catch (const std::exception& failure) {
    log.Warn(std::string("WARNING: The tests' times were not recorded: ") + failure.what());
  }
}

RunTestTimes::RunTestTimes(const RunFolder& run) : recorded_(ReadRecorded(run)) {}

TestTimes RunTestTimes::Of(const fs::path& test_dir) const {
  const std::string name = test_dir.filename().string();
  // is_object guards the null that a run without test_times.json leaves in recorded_.
  if (recorded_.is_object() && recorded_.contains(name)) {
    try {
      TestTimes times;
      // The path names the file and the key, so the error would point at the bad entry.
      FromJson(recorded_[name], times, JsonPath(TEST_TIMES_FILE).Key(name));
      return times;
    } catch (const JsonFieldError&) {
      // A damaged record costs only its times' accuracy: the files still hold some.
    }
  }
  return MeasuredTestTimes(test_dir);
}

}  // namespace vantrel
