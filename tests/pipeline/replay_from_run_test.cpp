// The tests of an earlier run to replay: its generated test cases pointed at
// this run's address, each with the recording its results folder keeps.
#include "pipeline/replay_from_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "agent/case_folder.h"
#include "tests/support/recording_log.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr const char* NEW_URL = "http://127.0.0.1:2/new";

TEST(TestsToReplayTest, PointsEachTestAtTheNewUrlAndTakesTheRecordingItsFolderKeeps) {
  testing::TempDir run;
  testing::WriteFile(run.path() / "ai_gen_dynamic_checks.json", R"([
    {"test_case_id": "kept", "test_steps": ["Look"], "url": "http://127.0.0.1:1/old", "key": "k"},
    {"test_case_id": "unrecorded", "url": "http://127.0.0.1:1/old"}])");
  const fs::path kept_dir = TestCaseResultsDir(run.path(), "kept");
  fs::create_directories(kept_dir);
  testing::WriteFile(kept_dir / "replay.json", R"({"recorded": true})");
  testing::RecordingLog log;

  const RunToReplay replay = TestsToReplay(run.path(), NEW_URL, log);

  ASSERT_EQ(replay.test_cases.size(), 2u);
  EXPECT_EQ(ToJson(replay.test_cases[0]).dump(),
            R"({"test_case_id":"kept","test_steps":["Look"],"url":"http://127.0.0.1:2/new",)"
            R"("key":"k"})");
  EXPECT_EQ(ToJson(replay.test_cases[1]).dump(),
            R"({"test_case_id":"unrecorded","url":"http://127.0.0.1:2/new"})");
  EXPECT_EQ(replay.recordings.at("kept"), ordered_json({{"recorded", true}}));
  EXPECT_FALSE(replay.recordings.contains("unrecorded"));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], StartsWith("Test unrecorded has no recording to replay ("));
  EXPECT_THAT(log.lines[0], EndsWith("); it runs with the agent."));
}

TEST(TestsToReplayTest, RefusesTestsThatAreNoListAndAnEntryThatIsNoObject) {
  struct Case {
    const char* generated;
    std::string message;
  };
  testing::TempDir run;
  const fs::path file = run.path() / "ai_gen_dynamic_checks.json";
  const std::vector<Case> cases = {
      {R"({"test_case_id": "a"})",
       "The tests of the run to replay are not a list: " + file.string()},
      {R"([{"test_case_id": "a"}, "b"])",
       "ai_gen_dynamic_checks.json[1]: expected an object, not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.generated);
    testing::WriteFile(file, c.generated);
    testing::RecordingLog log;
    try {
      TestsToReplay(run.path(), NEW_URL, log);
      ADD_FAILURE() << "read without an error";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace vantrel
