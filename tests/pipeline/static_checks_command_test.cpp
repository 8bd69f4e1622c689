// The static-checks command, run as a user runs the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/run_program.h"
#include "tests/support/saved_run.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

// No credentials in the environment; the Anthropic address is the fake's.
std::string Command(const FakeAiProcess& fake, const std::string& key_option) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " static-checks " + key_option;
}

std::filesystem::path SavedRun(const TempDir& data, const ordered_json& meta) {
  return SaveCapturedRun(data.path() / "TEAM" / "APP" / "20260101_000000" / "pages" / "HOME", meta);
}

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

TEST(StaticChecksCommandTest, AuditsASavedRunAndStampsItsMeta) {
  FakeAiProcess fake(Scenario({Rule(AUDIT_PROMPT, {{"bug_title", "Overlap"}}),
                               Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}}),
                               Rule(REVIEW_PROMPT, {{"confidence_score", 10}})}));
  TempDir data;
  ordered_json meta = {{"app_name", "APP"}, {"label", "HOME"}, {"scrape_time", 2.5}};
  auto run = SavedRun(data, meta);
  auto result = RunProgram(Command(fake, std::string("--anthropic-key ") + FAKE_ANTHROPIC_KEY) +
                           " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID +
                           " --report-max -3");
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_THAT(result.out,
              HasSubstr("Begin static checks process.\nPreparing information.\nRunning ...\n"
                        "Static checks complete.\n"));
  for (const char* file :
       {"all_issues.json", "check_summary.json", "deduplicated_issues.json", "dupe_issues.json",
        "executive_summary.json", "issues_reviewed.json", "static_checks.log"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(run / file)) << file;
  }
  EXPECT_EQ(ReadJsonFile(run / "issues_reviewed.json")["passed_issues"].size(), 2u);  // -3: no cap
  ordered_json stamped = ReadJsonFile(run / "meta.json");
  ASSERT_TRUE(stamped.contains("static_checks_time"));
  stamped.erase("static_checks_time");
  EXPECT_EQ(stamped, meta);
  EXPECT_THAT(ReadFile(run / "static_checks.log"),
              HasSubstr(" - Corwin] Performing static checks.\n"));
  EXPECT_THAT(ReadFile(run / "static_checks.log"),
              HasSubstr(" - corwin] Checking for issues ...\n"));
  EXPECT_THAT(ReadFile(run / "static_checks.log"), ::testing::Not(HasSubstr(FAKE_ANTHROPIC_KEY)));
}

// A dead key must not give a green run: the first refusal stops the command
// with one line naming the service and the key's source, and nothing retries.
TEST(StaticChecksCommandTest, ARefusedKeyStopsTheCommandWithOneLineAndNoRetries) {
  FakeAiProcess fake(Scenario({Rule(AUDIT_PROMPT, {{"bug_title", "Overlap"}})}));
  TempDir data;
  auto run = SavedRun(data, {{"app_name", "APP"}});
  auto result = RunProgram(Command(fake, "--anthropic-key sk-ant-wrong-key-0000") +
                           " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID);
  EXPECT_EQ(result.status, 3);
  EXPECT_THAT(result.err, HasSubstr("ERROR: Anthropic refused the credentials (error 401: invalid "
                                    "x-api-key); the key came from the --anthropic-key option.\n"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Static checks complete.")));
  EXPECT_FALSE(std::filesystem::exists(run / "issues_reviewed.json"));
  // Only the first wave of audits, already on its way, reached the service.
  EXPECT_LE(fake.Requests().size(), 30u);
  EXPECT_THAT(result.err + result.out, ::testing::Not(HasSubstr("sk-ant-wrong-key-0000")));
}

// An AI that answers nothing usable must not give a green run whose
// executive summary says the page has no issues.
TEST(StaticChecksCommandTest, WhenEveryAuditFailsTheCommandFailsAndWritesNoResult) {
  FakeAiProcess fake(Scenario({{{"match", ""}, {"status", 400}, {"error_message", "overloaded"}}}));
  TempDir data;
  auto run = SavedRun(data, {{"app_name", "APP"}});
  auto result = RunProgram(Command(fake, std::string("--anthropic-key ") + FAKE_ANTHROPIC_KEY) +
                           " --data-dir '" + data.path().string() + "' --run-id " + RUN_ID);
  EXPECT_EQ(result.status, 3) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("all 10 audits failed: Accessibility Audit: Anthropic refused "
                                    "the request (400 invalid_request_error): overloaded"));
  EXPECT_THAT(result.out, ::testing::Not(HasSubstr("Static checks complete.")));
  for (const char* file : {"all_issues.json", "check_summary.json", "executive_summary.json",
                           "issues_reviewed.json"}) {
    EXPECT_FALSE(std::filesystem::exists(run / file)) << file;
  }
}

TEST(StaticChecksCommandTest, BadArgumentsFailBeforeAnyRequest) {
  FakeAiProcess fake(Scenario({}));
  TempDir data;
  SavedRun(data, ordered_json::object());
  std::string data_dir = " --data-dir '" + data.path().string() + "'";
  struct Case {
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {data_dir + " --run-id " + RUN_ID + " --report-threshold 0",
       "Invalid report threshold (0); must be between 1 and 10."},
      {data_dir + " --run-id " + RUN_ID + " --report-threshold 11",
       "Invalid report threshold (11); must be between 1 and 10."},
      {data_dir, "No run_id provided; required."},
      {data_dir + " --run-id TEAM/none",
       "Path \"" + (data.path() / "TEAM/none").string() +
           "\" not found or not a directory: " + (data.path() / "TEAM/none").string()},
  };
  for (const auto& c : cases) {
    auto result = RunProgram(Command(fake, "") + c.options);
    // A refused option value is a usage error, told on standard error.
    if (c.message.starts_with("Invalid report threshold")) {
      EXPECT_EQ(result.status, 2) << c.options;
      EXPECT_THAT(result.err, HasSubstr("ERROR: " + c.message + "\n")) << c.options;
      continue;
    }
    EXPECT_EQ(result.status, 3) << c.options;
    EXPECT_THAT(result.err, HasSubstr("ERROR: " + c.message + "\n")) << c.options;
  }
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace vantrel::testing
