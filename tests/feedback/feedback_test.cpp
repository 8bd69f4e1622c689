// Persona feedback: the prompts' page context, the merged feedback record
// and the phase's log, with the fake AI service answering.
#include "feedback/feedback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "feedback/feedback_context.h"
#include "feedback/feedback_prompts.h"
#include "support/json_write.h"
#include "support/time_util.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* PANEL_PROMPT = "return only valid JSON of this exacting format:";
constexpr const char* CUSTOM_PROMPT = "Provide feedback for this persona: ";

ordered_json PanelAnswer() {
  return {
      {"overall_score", 7},
      {"overall_feedback_summary", "Clear page"},
      {"user_persona_feedback",
       {{{"name", "Ana"}, {"age", "34"}, {"profile_image", "skeptic.jpg"}, {"persona_score", 6}},
        {{"persona_score", 8}}}}};
}

ordered_json Persona(const std::string& key, const std::string& name) {
  return {{"key", key},
          {"name", name},
          {"age", 41},
          {"profile_image", "images/custom_persona.jpg"},
          {"biography", "Bio of " + name}};
}

PageData Page() {
  return testing::PageDataOf(
      {{"url", "http://127.0.0.1:9/"},
       {"page_text", "Welcome to the shop"},
       {"imgB64", PngBase64(40)},
       {"full_imgB64", PngBase64(50)},
       {"dom_content",
        {{"map",
          {{"1", {{"tagName", "a"}, {"href", "/cart"}, {"inclusive_text", "Cart"}}},
           {"2", {{"tagName", "div"}, {"inclusive_text", "not interesting"}}},
           {"3",
            {{"tagName", "button"},
             {"attributes", {{"type", "submit"}}},
             {"inclusive_text", "Buy"}}}}}}}});
}

// Answers that lack what a prompt asks for are retried, without waits.
ordered_json RunExec(FakeAiClient& ai, const TempDir& dir, int panel,
                     std::vector<ordered_json> personas, RecordingLog& log) {
  RunToCompletion(feedback::RunFeedback(
      Page(), dir.path(),
      {.num_feedback = panel, .custom_personas = std::move(personas), .ai = ai.Context()}, &log));
  return ReadJsonFile(dir.path() / "feedback.json");
}

TEST(FeedbackContextTest, ElementRecordsTakeTheFieldsOfTheirKindWhenNotEmpty) {
  ordered_json link = {{"tagName", "a"},
                       {"inclusive_text", "Home"},
                       {"href", "/"},
                       {"id", ""},
                       {"title", "not for links"},
                       {"attributes", {{"aria-label", "old"}, {"type", "x"}}},
                       {"aria_attrs", {{"aria-label", "Go home"}}},
                       {"data_attrs", {{"data-pid", "7"}}}};
  EXPECT_EQ(
      feedback::ElementRecord(link).dump(),
      R"({"tag_name":"a","text_content":"Home","href":"/","aria-label":"Go home","data-pid":"7"})");
  ordered_json input = {
      {"tagName", "input"},
      {"name", "q"},
      {"value", "shoes"},
      {"title", "not for inputs"},
      {"href", "/none"},
      {"attributes", {{"type", "search"}, {"role", "searchbox"}, {"data-id", "9"}}}};
  EXPECT_EQ(
      feedback::ElementRecord(input).dump(),
      R"({"tag_name":"input","type":"search","name":"q","role":"searchbox","value":"shoes","data-id":"9"})");
  ordered_json button = {{"tagName", "textarea"}, {"title", "Notes"}};
  EXPECT_EQ(feedback::ElementRecord(button).dump(), R"({"tag_name":"textarea","title":"Notes"})");
  EXPECT_TRUE(feedback::ElementRecord({{"tagName", "div"}}).is_null());
}

TEST(FeedbackContextTest, ElementsPastTheLimitAreSkippedAndShorterLaterOnesKept) {
  // 3000 elements of 41 characters: 2439 fit (99999), then only a 1-character one.
  std::vector<std::string> texts(3000, std::string(41, 'x'));
  texts[2600] = "yy";
  texts[2700] = "z";
  auto kept = feedback::FitToLimit(texts);
  ASSERT_EQ(kept.size(), 2440u);
  EXPECT_EQ(kept[2438], std::string(41, 'x'));
  EXPECT_EQ(kept.back(), "z");
  // Characters, not bytes: 4 two-byte characters fit a limit of 4.
  EXPECT_EQ(feedback::FitToLimit({"éééé", "x"}, 4), std::vector<std::string>{"éééé"});
}

TEST(FeedbackPromptTest, PromptsStateTheLocalYearAndDateAndCarryThePageContext) {
  const std::string now = LocalTimestamp();
  const std::string hint = feedback::ImportOverallHint();
  EXPECT_THAT(hint, HasSubstr("current year is " + now.substr(0, 4)));
  EXPECT_THAT(hint, HasSubstr("The current date and time is: " + now.substr(0, 10)));
  EXPECT_THAT(hint, HasSubstr(feedback::BugHint()));
  const std::string panel = feedback::GeneralPanel({.custom_prompt = "CUSTOM",
                                                    .global_prompt = "GLOBAL",
                                                    .elements = "Page Elements:\nE\n",
                                                    .page_text = "Page Text:\nT\n",
                                                    .url = "http://u/"},
                                                   5);
  EXPECT_THAT(panel, HasSubstr("Consider the website at url: http://u/"));
  EXPECT_THAT(panel, HasSubstr("from 5 personas"));
  EXPECT_THAT(panel, HasSubstr("young_blacke_male.jpg"));
  EXPECT_THAT(panel, HasSubstr(PANEL_PROMPT));
  EXPECT_TRUE(panel.ends_with("GLOBAL\nCUSTOM\n"));
  const std::string custom =
      feedback::CustomPersonaFeedback({.url = "http://u/"}, {{"name", "Zoë"}, {"key", "k1"}});
  EXPECT_THAT(custom,
              HasSubstr(R"(Provide feedback for this persona: {"name": "Zoë", "key": "k1"})"));
  EXPECT_THAT(custom, HasSubstr("Return only valid JSON of this exacting format:"));
}

TEST(FeedbackExecTest, APanelAloneGivesOneRequestAndEntriesKeyedGeneral) {
  FakeAiClient ai({Rule(PANEL_PROMPT, PanelAnswer())});
  TempDir dir;
  WriteJsonFile(dir.path() / "meta.json", {{"app_name", "APP"}});
  RecordingLog log;
  ordered_json record = RunExec(ai, dir, 3, {}, log);
  auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(ImageWidths(requests[0]), (std::vector<int>{40, 50}));
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(),
              HasSubstr("Page Elements:\n{\"tag_name\": \"a\", \"text_content\": \"Cart\", "
                        "\"href\": \"/cart\"}\n{\"tag_name\": \"button\", \"text_content\": "
                        "\"Buy\", \"type\": \"submit\"}\n"));
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(),
              HasSubstr("Page Text:\nWelcome to the shop\n"));
  EXPECT_EQ(record["overall_score"], 7);
  ASSERT_EQ(record["user_persona_feedback"].size(), 2u);
  const auto& ana = record["user_persona_feedback"][0];
  EXPECT_EQ(ana["key"], "GENERAL");
  EXPECT_EQ(ana["name"], "Ana");
  EXPECT_EQ(ana["image_url"], "images/skeptic.jpg");
  const auto& unnamed = record["user_persona_feedback"][1];
  EXPECT_EQ(unnamed["name"], "");
  EXPECT_TRUE(unnamed["age"].is_null());
  EXPECT_EQ(unnamed["image_url"], "images/sharon.jpg");
  EXPECT_THAT(log.lines,
              ElementsAre("Begin generating feedback.", "Extracting relevant page data.",
                          "Preparing feedback tasks.", "[corwin] 1 / 1 - GENERAL success",
                          "Feedback tasks complete.", "Feedback generation complete."));
  EXPECT_TRUE(ReadJsonFile(dir.path() / "meta.json").contains("feedback_time"));
}

TEST(FeedbackExecTest, CustomPersonasAloneKeepTheirFileOrderAndTheirOwnPictures) {
  // The second persona answers first; the record still follows the list.
  FakeAiClient ai({Rule({CUSTOM_PROMPT, "Bio of Ben"},
                        {{"persona_score", 4}, {"profile_image", "technologist_male.jpg"}}, 1000),
                   Rule({CUSTOM_PROMPT, "Bio of Cleo"},
                        {{"persona_score", 9}, {"persona_feedback_summary", "Très bien"}})});
  TempDir dir;
  RecordingLog log;
  ordered_json record =
      RunExec(ai, dir, 0, {Persona("k-ben", "Ben"), Persona("k-cleo", "Cleo")}, log);
  EXPECT_EQ(ai.Requests().size(), 2u);
  ASSERT_EQ(record.size(), 1u);
  ASSERT_EQ(record["user_persona_feedback"].size(), 2u);
  const auto& ben = record["user_persona_feedback"][0];
  EXPECT_EQ(ben["key"], "k-ben");
  EXPECT_EQ(ben["name"], "Ben");
  EXPECT_EQ(ben["age"], 41);
  EXPECT_EQ(ben["image_url"], "images/technologist_male.jpg");
  EXPECT_EQ(record["user_persona_feedback"][1]["image_url"], "images/custom_persona.jpg");
  EXPECT_THAT(log.lines, ::testing::Contains("[corwin] 1 / 2 - k-cleo success"));
  EXPECT_THAT(log.lines, ::testing::Contains("[corwin] 2 / 2 - k-ben success"));
  // Non-ASCII is escaped in the file.
  EXPECT_THAT(ReadFile(dir.path() / "feedback.json"), HasSubstr("Tr\\u00e8s bien"));
}

TEST(FeedbackExecTest, AFailedPanelLeavesOnlyTheCustomEntriesAndIsLogged) {
  FakeAiClient ai(
      {Rule(PANEL_PROMPT, ordered_json::array({1, 2})),
       Rule({CUSTOM_PROMPT, "Bio of Ben"}, {{"persona_score", 5}}),
       Rule({CUSTOM_PROMPT, "Bio of Nokey"}, {{"persona_score", 2}, {"no_list", true}})});
  TempDir dir;
  RecordingLog log;
  ordered_json nokey = Persona("", "Nokey");
  nokey.erase("key");
  ordered_json record = RunExec(ai, dir, 3, {Persona("k-ben", "Ben"), nokey}, log);
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record["failed_feedback_requests"], 1);
  ASSERT_EQ(record["user_persona_feedback"].size(), 2u);
  EXPECT_EQ(record["user_persona_feedback"][0]["key"], "k-ben");
  // A custom answer object is always wrapped, so the persona without a key answers too.
  EXPECT_EQ(record["user_persona_feedback"][1]["key"], "");
  EXPECT_TRUE(log.Wrote("Errors encountered:"));
  ASSERT_FALSE(log.errors.empty());
  EXPECT_THAT(log.errors.back(),
              HasSubstr("Custom Persona (GENERAL) Failed:     There was an issue "
                        "generating results for general feedback\n\n    LLM "
                        "response is invalid.\n\n    "));
  // Completion order decides the number.
  EXPECT_THAT(log.lines, ::testing::Contains(
                             ::testing::MatchesRegex("\\[corwin\\] [123] / 3 - GENERAL failed")));
}

TEST(FeedbackExecTest, AnAnswerWithoutAPersonaListFailsWithWhatItLacked) {
  FakeAiClient ai({Rule(PANEL_PROMPT, {{"overall_score", 3}}), Rule(CUSTOM_PROMPT, "just text")});
  TempDir dir;
  RecordingLog log;
  // Both prompts failed: no feedback.json that would read as feedback nobody gave.
  try {
    RunExec(ai, dir, 2, {Persona("k-1", "One")}, log);
    ADD_FAILURE() << "no error";
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(),
                 "all 2 feedback requests failed: GENERAL: no usable answer in 6 attempts (the "
                 "last: an answer without \"user_persona_feedback\")");
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "feedback.json"));
  EXPECT_THAT(log.errors,
              ::testing::Contains(HasSubstr("Custom Persona (GENERAL) Failed:     There was an "
                                            "issue generating results for general feedback")));
  EXPECT_THAT(log.errors,
              ::testing::Contains(HasSubstr("Custom Persona (k-1) Failed:     There was an issue "
                                            "generating results for custom feedback")));
}

TEST(FeedbackExecTest, ThePageTextIsCutToTheLimit) {
  FakeAiClient ai({Rule(PANEL_PROMPT, PanelAnswer())});
  TempDir dir;
  PageData page = Page();
  page.page_text = std::string(250000, 'p');
  RunToCompletion(
      feedback::RunFeedback(page, dir.path(), {.num_feedback = 1, .ai = ai.Context()}, nullptr));
  auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(),
              HasSubstr("Page Text:\n" + std::string(100000, 'p') + "\n"));
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(), Not(HasSubstr(std::string(100001, 'p'))));
}

}  // namespace
}  // namespace vantrel::testing
