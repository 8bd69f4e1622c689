// The graded summary: one text-only request over the reviewed issues, an
// error when the request gives no object, and summary.json read back.
#include "report/summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

TEST(SummaryTest, OneTextOnlyRequestOverThePassedIssues) {
  FakeAiClient ai(
      {Rule("The page issue data is: ", {{"letter_grade", "B+"}, {"summary", "Fine"}})});
  ordered_json answer = ToJson(RunToCompletion(
      summary::Generate({.label = "HOME",
                         .domcontentloaded_timing = 0.5,
                         .issues_reviewed = ReviewedIssues({TestIssue("Überlapp", 7)}),
                         .custom_prompt = "CUSTOM",
                         .global_prompt = "GLOBAL",
                         .ai = ai.Context()})));
  EXPECT_EQ(answer, ordered_json({{"letter_grade", "B+"}, {"summary", "Fine"}}));
  auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(ImageWidths(requests[0]).empty());
  const std::string prompt = requests[0]["prompt"];
  EXPECT_THAT(prompt, HasSubstr("The page issue data is: {\"label\": \"HOME\", \"page_load_time\": "
                                "0.5, \"bugs\": [{\"bug_title\": \"Überlapp\""));
  EXPECT_THAT(prompt, HasSubstr("\"bugcount\": 1}"));
  EXPECT_THAT(prompt, HasSubstr("\"quality_overview_sentance\""));
  EXPECT_TRUE(prompt.ends_with("GLOBAL\nCUSTOM\n"));
}

// The grade weighs the accessibility rule violations beside the reviewed issues.
TEST(SummaryTest, TheRuleViolationsAreInThePromptAndInTheCount) {
  FakeAiClient ai({Rule("The page issue data is: ", {{"letter_grade", "C"}})});
  ordered_json rule = TestIssue("Form field has no label", 9, "Accessibility Rules");
  rule["rule_based"] = true;
  RunToCompletion(summary::Generate({.label = "HOME",
                                     .domcontentloaded_timing = 0.5,
                                     .issues_reviewed = ReviewedIssues({TestIssue("Typo", 3)}),
                                     .rule_issues = {rule},
                                     .ai = ai.Context()}));
  const std::string prompt = ai.Requests().at(0)["prompt"];
  EXPECT_THAT(prompt,
              HasSubstr("\"rule_based_bugs\": [{\"bug_title\": \"Form field has no label\""));
  EXPECT_THAT(prompt, HasSubstr("\"bugcount\": 2}"));
  EXPECT_THAT(prompt, HasSubstr("Issues under rule_based_bugs come from the accessibility rule"));
}

// An empty summary would be written as if the page had been graded; the
// answer that is no summary is retried (the fake's retries do not wait).
TEST(SummaryTest, AnAnswerThatIsNoObjectFailsTheSummary) {
  FakeAiClient ai({Rule("The page issue data is: ", ordered_json::array({"A"}))});
  try {
    RunToCompletion(summary::Generate(
        {.label = "HOME", .domcontentloaded_timing = nullptr, .ai = ai.Context()}));
    ADD_FAILURE() << "no error";
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(),
                 "the summary request failed: no usable answer in 6 attempts (the last: a list of "
                 "string values instead of an object with \"letter_grade\")");
  }
  const std::string prompt = ai.Requests().at(0)["prompt"];
  EXPECT_THAT(prompt, HasSubstr("\"bugs\": [], \"bugcount\": 0}"));
}

// A damaged summary costs the report only its score card.
TEST(SummaryTest, SummaryJsonIsReadAsItCameOrAsNoSummary) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no summary.json
    ordered_json fields;
    std::optional<std::string> grade;
  };
  const Case CASES[] = {
      {"missing", std::nullopt, ordered_json::object(), std::nullopt},
      {"cut short", R"({"letter_grade": "B)", ordered_json::object(), std::nullopt},
      {"a list", R"(["B+"])", ordered_json::object(), std::nullopt},
      {"kept in its order",
       R"({"summary": "Fine", "letter_grade": "B+", "extra": 1})",
       {{"summary", "Fine"}, {"letter_grade", "B+"}, {"extra", 1}},
       "B+"},
      {"no text grade", R"({"letter_grade": 3})", {{"letter_grade", 3}}, std::nullopt},
      {"empty grade", R"({"letter_grade": ""})", {{"letter_grade", ""}}, std::nullopt},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.file) WriteFile(dir.path() / "summary.json", *c.file);
    const summary::QualitySummary read = summary::Read(RunFolder(dir.path()));
    EXPECT_EQ(ToJson(read), c.fields);
    EXPECT_EQ(read.Empty(), c.fields.empty());
    EXPECT_EQ(read.LetterGrade(), c.grade);
  }
}

}  // namespace
}  // namespace vantrel::testing
