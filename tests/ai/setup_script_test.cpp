// Setup scripts: validation, loading, conversion through the AI, the prompt.
#include "agent/setup_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/request.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

ScriptedReply Answer(const std::string& text) {
  return {200, R"({"content":[{"type":"text","text":)" + json(text).dump() + R"(}],"usage":{}})"};
}

class SetupScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallAnswers({}); }

  void InstallAnswers(std::vector<ScriptedReply> replies) {
    script_ = std::make_unique<ScriptedHttp>(std::move(replies));
    client_ = std::make_unique<Client>(KeyOptions(ProviderKind::kAnthropic, "claude", "k"),
                                       script_->Factory());
  }
  AiContext Ai() { return services_.For(*client_); }

  std::unique_ptr<ScriptedHttp> script_;
  std::unique_ptr<Client> client_;
  RequestServices services_;
  TempDir dir_;
};

TEST_F(SetupScriptTest, AScriptIsAnObjectWithTheTwoLists) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {R"({"steps": [], "expected_test_input_parameters": []})", true},
      {R"({"steps": ["Log in"], "expected_test_input_parameters": [], "note": 1})", true},
      {R"({"steps": [1, 2], "expected_test_input_parameters": [{"name": 3}]})", true},
      {R"([{"steps": [], "expected_test_input_parameters": []}])", false},
      {R"({"steps": []})", false},
      {R"({"steps": "Log in", "expected_test_input_parameters": []})", false},
      {R"({"steps": [], "expected_test_input_parameters": {}})", false},
      {R"("steps")", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(IsValidSetupScript(ordered_json::parse(test.text)), test.valid) << test.text;
  }
}

TEST_F(SetupScriptTest, FilesAreLoadedAsTheyAreOrRejected) {
  struct Case {
    std::string content;
    bool valid;
  };
  const Case cases[] = {
      {R"({"steps": [], "expected_test_input_parameters": []})", true},
      {R"({"extra": "kept", "steps": ["Open the menu"], "expected_test_input_parameters": []})",
       true},
      {R"([])", false},
      {R"({"steps": ["Open the menu"]})", false},
      {R"({"steps": [, )", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.content);
    auto path = dir_.path() / "script.json";
    WriteFile(path, test.content);
    if (test.valid) {
      auto script = RunToCompletion(Prepare(Ai(), std::nullopt, path, std::nullopt, std::nullopt));
      EXPECT_EQ(script, ordered_json::parse(test.content));
    } else {
      try {
        RunToCompletion(Prepare(Ai(), std::nullopt, path, std::nullopt, std::nullopt));
        ADD_FAILURE() << "accepted";
      } catch (const Error& failure) {
        EXPECT_EQ(failure.what(), "Setup script was loaded but not valid: " + path.string());
      }
    }
  }
  EXPECT_EQ(RunToCompletion(Prepare(Ai(), std::nullopt, std::nullopt, std::nullopt, std::nullopt)),
            std::nullopt);
}

TEST_F(SetupScriptTest, AGivenPromptIsConvertedAndTheFileIgnored) {
  auto path = dir_.path() / "script.json";
  WriteFile(path, "[]");  // invalid, but never read
  InstallAnswers({Answer(
      R"({"steps": ["Log in as a test user"], "expected_test_input_parameters": [], "why": "x"})")});
  auto script =
      RunToCompletion(Prepare(Ai(), "log in", path, "Use the staging site.", "Be brief."));
  EXPECT_EQ(
      script,
      ordered_json::parse(
          R"({"steps": ["Log in as a test user"], "expected_test_input_parameters": [], "why": "x"})"));
  ASSERT_EQ(script_->requests.size(), 1u);
  json body = json::parse(script_->requests[0].body);
  EXPECT_EQ(body["messages"][0]["content"].size(), 1u);  // text only
  EXPECT_EQ(body["messages"][0]["content"][0]["text"],
            SetupScriptPrompt("log in", "Use the staging site.", "Be brief."));
}

TEST_F(SetupScriptTest, AnAnswerThatIsNoScriptFailsTheConversion) {
  for (const std::string answer :
       {R"({"steps": "Log in", "expected_test_input_parameters": []})", "", "no json here"}) {
    SCOPED_TRACE(answer);
    InstallAnswers({Answer(answer)});
    ::testing::internal::CaptureStdout();
    try {
      RunToCompletion(Convert(Ai(), "log in", std::nullopt, std::nullopt));
      ADD_FAILURE() << "accepted";
    } catch (const Error& failure) {
      EXPECT_STREQ(failure.what(), "Setup prompt conversion failed.");
    }
    ::testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(RunToCompletion(Convert(Ai(), std::nullopt, std::nullopt, std::nullopt)), std::nullopt);
}

TEST_F(SetupScriptTest, ThePromptHoldsTheDescriptionRulesExamplesAndExtraInformation) {
  std::string plain = SetupScriptPrompt("log in as a test user", std::nullopt, std::nullopt);
  for (const char* part : {"### Description\nlog in as a test user\n", "### Rules",
                           "${variable_name}", "### Example Outputs", "### Output"}) {
    EXPECT_THAT(plain, HasSubstr(part));
  }
  EXPECT_THAT(plain, ::testing::Not(HasSubstr("### Extra Information")));
  EXPECT_THAT(SetupScriptPrompt("x", "Custom words.", "Global words."),
              HasSubstr("### Extra Information\nGlobal words.\nCustom words.\n"));
  EXPECT_THAT(SetupScriptPrompt("x", "Custom words.", std::nullopt),
              HasSubstr("### Extra Information\nCustom words.\n"));
}

}  // namespace
}  // namespace vantrel::testing
