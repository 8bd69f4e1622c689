// The test worker on real Chromium: results folders, records, the
// information page, video and profile copies.
#include "agent/test_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>

#include "agent/test_case_folder.h"
#include "agent/test_case_info_page.h"
#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::ReadFile;
using testing::RecordingLog;
using testing::TempFolder;
using testing::WriteFile;

// Looks only at direct children; the extension compared includes its dot, as in ".webm".
std::vector<std::string> FileNamesWithExtension(const std::filesystem::path& folder,
                                                const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
  }
  return names;
}

// Relative path -> content of every file under folder.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  // Keys are paths relative to folder. Folders are recorded as "<folder>", so comparing two maps
  // also catches an added or removed empty folder.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    files[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? ReadFile(entry.path()) : "<folder>";
  }
  return files;
}

// The message part of each exec.log line ("[<time> - corwin] <message>").
std::vector<std::string> LogMessages(const std::filesystem::path& log_file) {
  std::vector<std::string> messages;
  // The stamp is eight digits, an underscore and six digits. Any line that doesn't fit fails the
  // test, so a message spanning lines would be caught.
  const std::regex line(R"(\[\d{8}_\d{6} - corwin\] (.*))");
  std::istringstream text(ReadFile(log_file));
  for (std::string row; std::getline(text, row);) {
    std::smatch match;
    if (std::regex_match(row, match, line)) {
      messages.push_back(match[1]);
    } else {
      ADD_FAILURE() << "unexpected exec.log line: " << row;
    }
  }
  return messages;
}

// Each test gets its own fixture site process, scratch folder, output folder and log.
class TestWorkerTest : public ::testing::Test {
 protected:
  ordered_json TestCase(const std::string& id, const std::string& title) const {
    ordered_json test_case = {{"test_case_id", id},
                              {"overall_description", "Checks that the home page opens."},
                              {"url", site_.Url127() + "/index.html"}};
    // An empty title leaves the key out, as the untitled test needs.
    if (!title.empty()) test_case["title"] = title;
    return test_case;
  }

  // Each browser of the batch starts its own driver, as a command's does.
  void RunBatch(const std::vector<ordered_json>& test_cases, TestWorkerOptions run = {},
                BrowserConfig config = {}) {
    // The default test browser is used only when no executable path was given; the profile test
    // passes its own config that has one.
    if (!config.executable_path) config = testing::TestBrowserConfig();
    run.browser = config;
    run.scratch_dir = scratch_.path();
    run.out_dir = out_.path();
    // An error that ends the batch reaches the caller, which the test for a missing URL catches.
    RunToCompletion(vantrel::RunTestCases(test_cases, run, log_));
  }

  std::filesystem::path ResultsDir(const std::string& id) const {
    return TestCaseResultsDir(out_.path(), id);
  }

  testing::FixtureSiteProcess site_;
  TempFolder scratch_;
  TempFolder out_;
  RecordingLog log_;
};

// Options with video off and the rest at their defaults.
TestWorkerOptions Quiet() {
  TestWorkerOptions run;
  run.disable_video = true;
  return run;
}

// Both test cases share one results folder. The second run's files replace the first's and a stale
// file from before. test_info.json is compared by dump, so its key order counts too.
TEST_F(TestWorkerTest, ASecondTestCaseWithTheSameIdReplacesTheFirstsResults) {
  // Left by an earlier run: replaced as well.
  std::filesystem::create_directories(ResultsDir("dup"));
  WriteFile(ResultsDir("dup") / "stale.txt", "old");
  TestWorkerOptions run = Quiet();
  run.app_name = "shop";
  run.team = "team-7";
  run.label = "home";
  RunBatch({TestCase("dup", "first"), TestCase("dup", "second")}, run);

  const ordered_json info = ReadJsonFile(ResultsDir("dup") / "test_info.json");
  const ordered_json expected = {{"test_case", TestCase("dup", "second")},
                                 {"app_name", "shop"},
                                 {"label", "home"},
                                 {"team", "team-7"}};
  EXPECT_EQ(info.dump(), expected.dump());
  EXPECT_FALSE(std::filesystem::exists(ResultsDir("dup") / "stale.txt"));
  EXPECT_EQ(ReadFile(ResultsDir("dup") / "results.json"),
            ToFileJson({{"success", true},
                        {"reason", "All steps complete."},
                        {"summary", "No steps provided."}}));
  const std::vector<std::string> messages = {"Kicking browser.", "New page created.",
                                             "Test case info web page rendered and displayed.",
                                             "Begin execution.", "Execution complete."};
  // The executor's own lines come between them.
  const std::vector<std::string> written = LogMessages(ResultsDir("dup") / "exec.log");
  // Each search starts at the previous find, so the five messages must appear in this order, with
  // other lines allowed between them.
  auto next = written.begin();
  for (const auto& message : messages) {
    next = std::find(next, written.end(), message);
    ASSERT_NE(next, written.end()) << "missing or out of order: " << message;
  }
  EXPECT_EQ(written.front(), messages.front());
  EXPECT_EQ(written.back(), messages.back());
  // The caller's log gets one line per test case and no errors.
  EXPECT_EQ(log_.lines, std::vector<std::string>(2, "Executing test."));
  EXPECT_TRUE(log_.errors.empty());
  // The branded info page in scratch is named after the id and shows the later title.
  EXPECT_NE(ReadFile(scratch_.path() / "dc_info_branded_dup.html").find("second"),
            std::string::npos);
}

// An id that climbs with ".." must not touch a folder beside the results folder. The sentinel
// there stays, and the results folder and the info page stay inside their parents.
TEST_F(TestWorkerTest, AnIdentifierThatClimbsStaysInsideTheResultsFolder) {
  const std::string id = "../escape";
  std::filesystem::create_directories(out_.path() / "escape");
  WriteFile(out_.path() / "escape" / "sentinel.txt", "still here");
  RunBatch({TestCase(id, "climb")}, Quiet());

  EXPECT_EQ(ReadFile(out_.path() / "escape" / "sentinel.txt"), "still here");
  EXPECT_EQ(ResultsDir(id).parent_path(), out_.path() / "ai_exec_results");
  const ordered_json info = ReadJsonFile(ResultsDir(id) / "test_info.json");
  EXPECT_EQ(info["test_case"]["test_case_id"], id);
  EXPECT_TRUE(std::filesystem::exists(ResultsDir(id) / "results.json"));
  EXPECT_TRUE(std::filesystem::exists(TestCaseInfoPagePath(scratch_.path(), id)));
  EXPECT_EQ(TestCaseInfoPagePath(scratch_.path(), id).parent_path(), scratch_.path());
}

// Recording is kept only as replay.mp4: no .webm is left in the results folder either way.
TEST_F(TestWorkerTest, VideoIsKeptAsReplayUnlessDisabled) {
  for (const bool disable_video : {false, true}) {
    SCOPED_TRACE(disable_video ? "video off" : "video on");
    const std::string id = disable_video ? "no-video" : "video";
    TestWorkerOptions run;
    run.disable_video = disable_video;
    RunBatch({TestCase(id, "video")}, run);
    EXPECT_TRUE(std::filesystem::exists(ResultsDir(id) / "results.json"));
    EXPECT_TRUE(FileNamesWithExtension(ResultsDir(id), ".webm").empty());
    if (disable_video) {
      EXPECT_FALSE(std::filesystem::exists(ResultsDir(id) / "replay.mp4"));
    } else {
      ASSERT_TRUE(std::filesystem::is_regular_file(ResultsDir(id) / "replay.mp4"));
      EXPECT_GT(std::filesystem::file_size(ResultsDir(id) / "replay.mp4"), 0u);
    }
  }
}

TEST_F(TestWorkerTest, AnUntitledTestCaseShowsUntitledWithTheAgentPicture) {
  // The page must fall back to "Untitled" and point its agent picture at a file that exists beside
  // the page.
  RunBatch({TestCase("untitled", "")}, Quiet());
  const std::filesystem::path page = TestCaseInfoPagePath(scratch_.path(), "untitled");
  const std::string html = ReadFile(page);
  EXPECT_NE(html.find(">Untitled</h1>"), std::string::npos);
  std::smatch picture;
  ASSERT_TRUE(
      std::regex_search(html, picture, std::regex(R"re(<img id="agent-picture" src="([^"]+)")re")));
  EXPECT_TRUE(std::filesystem::is_regular_file(page.parent_path() / picture[1].str()))
      << picture[1];
}

// The browser runs on a copy of the profile. The original is left unchanged, and the copy in
// scratch is gone afterwards.
TEST_F(TestWorkerTest, AProfileFolderIsCopiedForTheTestAndLeftUnchanged) {
  TempFolder profile;
  WriteFile(profile.path() / "marker.txt", "profile as the user left it");
  const auto before = Contents(profile.path());
  BrowserConfig config = testing::TestBrowserConfig();
  config.user_data_path = profile.path();
  RunBatch({TestCase("profiled", "profile")}, Quiet(), config);

  EXPECT_TRUE(std::filesystem::exists(ResultsDir("profiled") / "results.json"));
  EXPECT_EQ(Contents(profile.path()), before);
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "user_data_copy_profiled"));
}

// A missing url ends the whole batch: test_info.json is written first, results.json never is, and
// the next test case gets no folder.
TEST_F(TestWorkerTest, ATestCaseWithoutUrlEndsTheBatch) {
  ordered_json broken = TestCase("broken", "no url");
  broken.erase("url");
  try {
    RunBatch({broken, TestCase("after", "never runs")}, Quiet());
    ADD_FAILURE() << "the batch should end with an error";
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(), "Test case lacks the required key 'url'.");
  }
  EXPECT_TRUE(std::filesystem::exists(ResultsDir("broken") / "test_info.json"));
  EXPECT_FALSE(std::filesystem::exists(ResultsDir("broken") / "results.json"));
  EXPECT_FALSE(std::filesystem::exists(ResultsDir("after")));
}

}  // namespace
}  // namespace vantrel
