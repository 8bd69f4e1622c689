// The reviewed-issues record reads issues_reviewed.json as the review writes
// it and writes it back byte for byte; a wrong-typed field names its path.
#include "records/reviewed_issues.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

TEST(ReviewedIssuesTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("issues_reviewed.json");
  // A fixture that cannot be opened reads as empty text, so the test stops here rather than at a
  // parse error.
  ASSERT_FALSE(text.empty());
  ReviewedIssues record;
  // The path given here becomes the start of every error message.
  FromJson(ordered_json::parse(text), record, JsonPath("issues_reviewed.json"));
  EXPECT_EQ(record.review_metadata.confidence_threshold, 9);
  EXPECT_EQ(record.review_metadata.failed_reviews, 1);
  ASSERT_EQ(record.passed_issues.size(), 2u);
  EXPECT_EQ(record.passed_issues[0].issue.View().Text(IssueField::kTitle),
            "Checkout button text has low contrast");
  EXPECT_TRUE(record.passed_issues[0].is_real_bug);
  // A fractional score such as 9.5 reads, unlike the whole-number counts of the metadata.
  EXPECT_EQ(record.passed_issues[1].confidence_score, 9.5);
  EXPECT_EQ(record.passed_issues[1].recommendation, "unknown");
  // Writing back must reproduce the file text exactly.
  EXPECT_EQ(ToFileJson(ToJson(record)), text);
}

TEST(ReviewedIssuesTest, AWrongTypedOrMissingFieldNamesItsPath) {
  const ordered_json good = ordered_json::parse(testing::RecordFixtureText("issues_reviewed.json"));
  // Each case breaks one value by JSON pointer, or removes it when no value is given. Messages
  // join keys with dots and indexes in brackets, then name the expected and found kinds. A text
  // "2" fails a whole-number field, 0 fails a boolean, and a text "9" fails a plain number.
  testing::ExpectFieldErrors<ReviewedIssues>(
      good,
      {
          {"/review_metadata/issues_passed", "2",
           "issues_reviewed.json.review_metadata.issues_passed: expected a whole number, not a "
           "text"},
          {"/passed_issues/1/is_real_bug", 0,
           "issues_reviewed.json.passed_issues[1].is_real_bug: expected a boolean, not a number"},
          {"/passed_issues/0/confidence_score", "9",
           "issues_reviewed.json.passed_issues[0].confidence_score: expected a number, not a text"},
          {"/passed_issues/0/issue", ordered_json::array(),
           "issues_reviewed.json.passed_issues[0].issue: expected an object, not a list"},
          {"/passed_issues", ordered_json::object(),
           "issues_reviewed.json.passed_issues: expected a list, not an object"},
          {"/passed_issues/0/recommendation", std::nullopt,
           "issues_reviewed.json.passed_issues[0].recommendation: missing"},
      },
      "issues_reviewed.json");
}

}  // namespace
}  // namespace vantrel
