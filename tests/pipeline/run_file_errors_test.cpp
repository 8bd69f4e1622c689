// Run files that are cut short, read by the phase commands of the built
// program: the error names the file and where the JSON breaks off, and no
// AI request is made. And run files that cannot be written whole (a nearly
// full disk): the files already there stay whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "feedback/feedback.h"
#include "page/page_data.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_run.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

// Keeps the first half of the file, as a run killed while writing it would.
void CutShort(const fs::path& file) {
  const std::string content = ReadFile(file);
  WriteFile(file, content.substr(0, content.size() / 2));
}

TEST(RunFileErrorsTest, AFileCutShortIsAnErrorNamingItAndThePlaceItBreaksOff) {
  FakeAiProcess fake(Scenario({}));
  struct Case {
    std::string command;
    std::string file;
  };
  const std::string key = std::string(" --anthropic-key ") + FAKE_ANTHROPIC_KEY;
  const Case cases[] = {
      {"static-checks", "page_data.json"}, {"feedback", "page_data.json"},
      {"report", "page_data.json"},        {"report", "issues_reviewed.json"},
      {"report", feedback::FEEDBACK_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.file);
    TempDir data;
    const fs::path run = data.path() / RUN_ID;
    WriteSavedPage(run, "http://127.0.0.1:9/");
    WriteJsonFile(run / "meta.json", {{"app_name", "APP"}, {"label", "HOME"}});
    WriteJsonFile(run / "issues_reviewed.json", ReviewedIssues({TestIssue("Low contrast", 4)}));
    WriteJsonFile(run / feedback::FEEDBACK_FILE,
                  {{"user_persona_feedback", ordered_json::array()}});
    CutShort(run / c.file);
    auto result = RunProgram(
        "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
        "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
        fake.base_url() + " " VANTREL_BINARY " " + c.command +
        (c.command == "report" ? "" : key) +  // the report asks no AI
        " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID);
    EXPECT_EQ(result.status, 3) << result.out << result.err;
    EXPECT_THAT(result.err,
                HasSubstr((run / c.file).string() + " is not valid JSON: parse error at line "));
  }
  EXPECT_TRUE(fake.Requests().empty());
}

// A re-run on a disk that takes only a few more kilobytes, as a file-size
// limit on the program makes it: the command fails naming the file and the
// space, and every file of the first run is still there, whole.
TEST(RunFileErrorsTest, AWriteThatDoesNotFitLeavesTheEarlierFilesWhole) {
  FakeAiProcess fake(Scenario({Rule(AUDIT_PROMPT, {{"bug_title", "Overlap"}}),
                               Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}}),
                               Rule(REVIEW_PROMPT, {{"confidence_score", 10}})}));
  TempDir data;
  const fs::path run = SaveCapturedRun(data.path() / RUN_ID);
  const std::string command =
      "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
      "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
      fake.base_url() + " " VANTREL_BINARY " static-checks --anthropic-key " + FAKE_ANTHROPIC_KEY +
      " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID;
  ASSERT_EQ(RunProgram(command).status, 0);
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::directory_iterator(run)) {
    if (entry.path().extension() == ".json") {
      before[entry.path().filename().string()] = ReadFile(entry.path());
    }
  }
  ASSERT_GT(ReadFile(run / "all_issues.json").size(), 1024u);

  // The limit holds for the program alone: its output goes through a pipe.
  // Ignoring SIGXFSZ turns a write beyond the limit into the error EFBIG.
  const fs::path status = data.path() / "status";
  const ProgramResult result = RunProgram("(trap '' XFSZ; { prlimit --fsize=1024:1024 " + command +
                                          "; echo $? > '" + status.string() + "'; } 2>&1 | cat)");
  EXPECT_EQ(ReadFile(status), "3\n") << result.out;
  EXPECT_THAT(result.out, HasSubstr("Failed to write " + (run / "").string()));
  EXPECT_THAT(result.out, ContainsRegex(".json: File too large \\([0-9.]+ [a-zA-Z]+ free on its "
                                        "disk\\)\\."));
  for (const auto& [name, content] : before) {
    SCOPED_TRACE(name);
    const std::string now = ReadFile(run / name);
    EXPECT_NO_THROW((void)ordered_json::parse(now));
    if (name != "meta.json" && name != "usage.json") EXPECT_EQ(now, content);
  }
  for (const auto& entry : fs::directory_iterator(run)) {
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
  }
}

}  // namespace
}  // namespace vantrel::testing
