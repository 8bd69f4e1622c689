/*
 * Loads the tests of an earlier run for replay. RunFolderToReplay resolves the run argument as a
 * folder or as a run id. TestsToReplay reads the run's generated test cases, collects a recording
 * for each from its results folder, and then points each case at the new URL. When no replay
 * script was saved, EarlierValues rebuilds the values a recording is built from.
 */
#include "pipeline/replay_from_run.h"

#include "agent/case_folder.h"
#include "agent/replay_recording.h"
#include "pipeline/dynamic_checks.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/run_directory.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr const char* SETUP_SCRIPT_FILE = "setup_script.json";

ordered_json RecordingJson(const TestCase& test_case, const fs::path& test_dir) {
  std::error_code error;
  // A saved replay script is used as it is; otherwise a recording is built from the step folders
  // with the values of the earlier run.
  if (fs::is_regular_file(test_dir / REPLAY_SCRIPT_FILE, error))
    return ReadJsonFile(test_dir / REPLAY_SCRIPT_FILE);
  const std::string id = TextOrEmpty(test_case.Field("test_case_id"));
  return RecordingOf(test_dir, id, EarlierValues(test_case, test_dir)).ToJson();
}

}  // namespace

TestValues EarlierValues(const TestCase& test_case, const fs::path& test_dir) {
  TestDefinition test_def{.url = TextOrEmpty(test_case.Field("url"))};
  const ordered_json& steps = test_case.Field("test_steps");
  // A test with no steps gives an empty script instead of failing on null.
  test_def.script = Script::FromJson(steps.is_null() ? ordered_json::array() : steps,
                                     test_case.Field("expected_test_input_parameters"));
  std::error_code error;
  // The setup script is optional; without the file, the definition keeps its default.
  if (fs::is_regular_file(test_dir / SETUP_SCRIPT_FILE, error))
    test_def.setup_script = ReadJsonFile(test_dir / SETUP_SCRIPT_FILE);
  return ValuesOf(test_def);
}

fs::path RunFolderToReplay(const std::string& run, const fs::path& data_dir) {
  std::error_code error;
  // Tried first as a path, then as a run id under data_dir; the first folder holding the generated
  // tests file is used.
  for (const fs::path& folder : {fs::path(run), PhaseRunDirectory(data_dir, run)}) {
    if (fs::is_regular_file(folder / GENERATED_TESTS_FILE, error)) return folder;
  }
  throw Error("No run to replay at " + run + " (neither a run folder nor a run id under " +
              data_dir.string() + " with " + GENERATED_TESTS_FILE + ").");
}

RunToReplay TestsToReplay(const fs::path& run_dir, const std::string& url, Log& log) {
  const ordered_json generated = ReadJsonFile(run_dir / GENERATED_TESTS_FILE);
  if (!generated.is_array())
    throw Error("The tests of the run to replay are not a list: " +
                (run_dir / GENERATED_TESTS_FILE).string());
  RunToReplay replay;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    TestCase test_case;
    // The index goes into the JSON path, so a parse error names the failing entry of the file.
    FromJson(generated[i], test_case, JsonPath(GENERATED_TESTS_FILE).Index(i));
    const std::string id = TextOrEmpty(test_case.Field("test_case_id"));
    const fs::path test_dir = TestCaseResultsDir(run_dir, id);
    // Any failure to read or build a recording leaves the test without one; it is still added to
    // test_cases and runs with the agent.
    try {
      replay.recordings[id] = RecordingJson(test_case, test_dir);
    } catch (const std::exception& failure) {
      log.Write("Test " + id + " has no recording to replay (" + failure.what() +
                "); it runs with the agent.");
    }
    // Set only after the recording is made, so EarlierValues reads the earlier run's url.
    test_case.Set("url", url);
    replay.test_cases.push_back(std::move(test_case));
  }
  return replay;
}

}  // namespace vantrel
