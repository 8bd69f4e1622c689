// The tests of an earlier run to replay (`sc --replay-from <run id>`): its
// generated test cases, pointed at the URL of this run, each with the
// recording its results folder holds, or one built from its step folders
// for a run made before recordings were written.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "agent/replay_recording.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

struct RunToReplay {
  std::vector<TestCase> test_cases;
  std::map<std::string, ordered_json> recordings;  // by test_case_id
};

// The values the recording of test_case in an earlier run's test_dir
// refers to: its URL, its parameters and those of its setup script. Raises
// Error for test steps or parameters of the wrong type.
TestValues EarlierValues(const TestCase& test_case, const std::filesystem::path& test_dir);

// The folder of the run named run: a folder path, or a run id under data_dir.
// Raises Error when neither holds generated test cases.
std::filesystem::path RunFolderToReplay(const std::string& run,
                                        const std::filesystem::path& data_dir);

// The test cases of run_dir with url as their address; a test whose
// recording is missing or cannot be built is named in a line of the log
// and runs with the agent.
RunToReplay TestsToReplay(const std::filesystem::path& run_dir, const std::string& url, Log& log);

}  // namespace vantrel
