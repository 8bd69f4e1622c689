// The feedback command, run as a user runs the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page/page_data.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/run_program.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

std::string Command(const FakeAiProcess& fake, const std::string& data_dir) {
  return "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
         fake.base_url() + " " VANTREL_BINARY " feedback --anthropic-key " + FAKE_ANTHROPIC_KEY +
         " --data-dir '" + data_dir + "' ";
}

std::filesystem::path SavedRun(const TempDir& data) {
  auto run = data.path() / RUN_ID;
  std::filesystem::create_directories(run);
  page_data::Save(testing::PageDataOf({{"url", "http://127.0.0.1:9/"}, {"imgB64", PngBase64(40)}}),
                  run);
  WriteJsonFile(run / "meta.json", {{"app_name", "APP"}});
  return run;
}

ordered_json PersonasFile() {
  auto persona = [](const std::string& key, const std::string& app) {
    return ordered_json{{"key", key},      {"name", "Name " + key},
                        {"age", 30},       {"app_name", app},
                        {"label", "HOME"}, {"profile_image", "images/custom_persona.jpg"}};
  };
  return {{"p-shop", persona("p-shop", "APP")}, {"p-other", persona("p-other", "OTHER")}};
}

TEST(FeedbackCommandTest, TheRunsMatchingPersonasAndThePanelAnswerIntoFeedbackJson) {
  FakeAiProcess fake(
      Scenario({Rule("return only valid JSON of this exacting format:",
                     {{"overall_score", 8}, {"user_persona_feedback", {{{"name", "Pat"}}}}}),
                Rule("Provide feedback for this persona: ", {{"persona_score", 6}})}));
  TempDir data;
  auto run = SavedRun(data);
  WriteJsonFile(data.path() / "personas.json", PersonasFile());
  auto result = RunProgram(Command(fake, data.path().string()) + "--run-id " + RUN_ID +
                           " --num-feedback 2 --personas-file '" +
                           (data.path() / "personas.json").string() + "'");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Begin feedback generation process.\nPreparing information.\n"
                                    "Generating feedback.\nFeedback generation complete.\n"
                                    "Run folder: " +
                                    run.string() +
                                    "\nFiles: feedback.json, feedback.log\n"
                                    "Personas with feedback: 2\n"));
  EXPECT_THAT(result.err, HasSubstr("Feedback · feedback 2/2\n"));
  ordered_json record = ReadJsonFile(run / "feedback.json");
  ASSERT_EQ(record["user_persona_feedback"].size(), 2u);
  EXPECT_EQ(record["user_persona_feedback"][0]["key"], "GENERAL");
  EXPECT_EQ(record["user_persona_feedback"][1]["key"], "p-shop");
  EXPECT_EQ(fake.Requests().size(), 2u);
  EXPECT_TRUE(ReadJsonFile(run / "meta.json").contains("feedback_time"));
  EXPECT_THAT(ReadFile(run / "feedback.log"), HasSubstr(" - Corwin] Begin generating feedback.\n"));
}

TEST(FeedbackCommandTest, BadArgumentsFailBeforeAnyRequest) {
  FakeAiProcess fake(Scenario({}));
  TempDir data;
  SavedRun(data);
  struct Case {
    std::string options;
    std::string message;
  };
  const std::string missing = (data.path() / "none.json").string();
  const Case cases[] = {
      {"", "No run_id was provided; required."},
      {std::string("--run-id ") + RUN_ID + " --num-feedback many",
       "Invalid num-feedback provided: many"},
      {std::string("--run-id ") + RUN_ID + " --personas-file '" + missing + "'",
       "Custom personas file specified but does not exist or is not a file: " + missing},
  };
  for (const auto& c : cases) {
    auto result = RunProgram(Command(fake, data.path().string()) + c.options);
    EXPECT_EQ(result.status, 3) << c.options;
    EXPECT_THAT(result.err, HasSubstr("ERROR: " + c.message + "\n")) << c.options;
  }
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace vantrel::testing
