/*
 * Reads and updates the recordings file kept next to a tests file. KeptRecordings looks up each
 * selected key's recording and files it under its test's test_case_id. Any read problem gives no
 * recordings. KeepRecordings merges in the replay script of each test whose result marks success,
 * keyed by the tests file's key. Both take keys and tests as parallel lists in the same order.
 */
#include "pipeline/kept_recordings.h"

#include "agent/case_folder.h"
#include "agent/replay_recording.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel::custom_tests {
namespace {

namespace fs = std::filesystem;

constexpr const char* KEPT_SUFFIX = ".replays.json";
constexpr const char* UNREADABLE_SUFFIX = ".unreadable";

std::string TestCaseId(const TestCase& test) { return TextOrEmpty(test.Field("test_case_id")); }

bool Passed(const fs::path& test_dir) {
  try {
    // A result file that cannot be read counts as not passed, as does one with no success field.
    return ReadJsonFile(test_dir / TEST_RESULT_FILE).value("success", false);
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

fs::path KeptRecordingsPath(const fs::path& tests_path) {
  // For example, "suite/tests.json" gives "suite/tests.replays.json"; stem drops only the last
  // extension.
  return tests_path.parent_path() / (tests_path.stem().string() + KEPT_SUFFIX);
}

std::map<std::string, ordered_json> KeptRecordings(const fs::path& tests_path,
                                                   const std::vector<std::string>& keys,
                                                   const std::vector<TestCase>& tests, Log& log) {
  std::map<std::string, ordered_json> recordings;
  const fs::path path = KeptRecordingsPath(tests_path);
  std::error_code error;
  // The error_code keeps a filesystem failure from throwing; such a failure is treated as if no
  // file were there.
  if (!fs::is_regular_file(path, error)) {
    log.Write("No recordings beside the tests file (" + path.string() +
              "): the tests run with the agent.");
    return recordings;
  }
  ordered_json kept;
  try {
    kept = ReadJsonFile(path);
  } catch (const Error& failure) {
    log.Write(std::string("The recordings cannot be read (") + failure.what() +
              "): the tests run with the agent.");
    return recordings;
  }
  // Stops at the shorter list; each position pairs a key with the test built from it.
  for (std::size_t i = 0; i < keys.size() && i < tests.size(); ++i) {
    // A file that is not an object matches no key, so every test runs with the agent.
    const auto found = kept.is_object() ? kept.find(keys[i]) : kept.end();
    if (found == kept.end()) {
      log.Write("Test " + keys[i] + " has no recording yet: it runs with the agent.");
      continue;
    }
    // Looked up by key but stored by test_case_id.
    recordings[TestCaseId(tests[i])] = *found;
  }
  return recordings;
}

void KeepRecordings(const fs::path& tests_path, const std::vector<std::string>& keys,
                    const std::vector<TestCase>& tests, const fs::path& run_dir, Log& log) {
  const fs::path path = KeptRecordingsPath(tests_path);
  ordered_json kept = ordered_json::object();
  std::error_code error;
  // A missing file starts from an empty object; an existing one must hold an object to be merged
  // into.
  if (fs::exists(path, error)) {
    try {
      kept = ReadJsonFile(path);
      if (!kept.is_object()) throw Error(path.string() + " does not hold a JSON object");
    } catch (const Error& failure) {
      // For example, "tests.replays.json" is renamed to "tests.replays.json.unreadable" instead of
      // being overwritten.
      const fs::path aside = path.string() + UNREADABLE_SUFFIX;
      fs::rename(path, aside, error);
      log.Write(std::string("The recordings could not be read (") + failure.what() +
                "); moved to " + aside.string() + ".");
      if (error) return;  // never overwrite what could not be moved aside
      kept = ordered_json::object();
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < keys.size() && i < tests.size(); ++i) {
    const fs::path test_dir = TestCaseResultsDir(run_dir, TestCaseId(tests[i]));
    // Only tests that passed and left a replay script are taken; the others keep whatever
    // recording the file already had.
    if (!Passed(test_dir) || !fs::is_regular_file(test_dir / REPLAY_SCRIPT_FILE, error)) continue;
    try {
      // Stored under the tests file's key, which is the key KeptRecordings looks up.
      kept[keys[i]] = ReadJsonFile(test_dir / REPLAY_SCRIPT_FILE);
      changed = true;
    } catch (const Error& failure) {
      log.Write(std::string("The recording of test ") + keys[i] +
                " is not kept: " + failure.what());
    }
  }
  // Written only when a recording was added, so a run with no passing test leaves the file
  // untouched.
  if (changed) WriteJsonFile(path, kept);
}

}  // namespace vantrel::custom_tests
