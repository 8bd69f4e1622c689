/*
 * Drives IssueReviewer against a fake AI client whose rules match the title line of each
 * confidence prompt. Review builds a reviewer on the fake's context, runs ReviewIssues to the end
 * with a total of 7 found and threshold 9, and returns the record as JSON or nothing. The tests
 * check the record's counts, which issues pass and how their confidence changes, the log lines,
 * and whether the screenshot goes with each request.
 */
#include "audit/issue_reviewer.h"

#include <gtest/gtest.h>

#include "tests/support/fake_ai_client.h"
#include "tests/support/issue_fixtures.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel {
namespace {

using testing::ImageWidths;
using testing::PngBase64;
using testing::RecordingLog;
using testing::Rule;

// Every issue starts at confidence 5, so a changed value shows that the review wrote its score
// back.
std::vector<Issue> Issues(const std::vector<std::string>& titles) {
  std::vector<Issue> issues;
  for (const auto& title : titles)
    issues.push_back(testing::IssueOf({{"bug_title", title}, {"bug_confidence", 5}}));
  return issues;
}

// The trailing newline keeps a rule from matching a longer title that starts with the same text.
ordered_json TitleRule(const std::string& title, ordered_json answer) {
  return Rule("- Title: " + title + "\n", std::move(answer));
}

// Answers without a score are retried, without waits.
std::optional<ordered_json> Review(testing::FakeAiClient& fake, std::vector<Issue>& issues,
                                   int max_issues, std::optional<std::string> full, Log* log) {
  IssueReviewer reviewer(fake.Context(), log);
  // A max_issues of 0 reviews every issue, as the first test shows with all five sent.
  auto record = RunToCompletion(
      reviewer.ReviewIssues({.total_issues_found = 7}, issues, max_issues, full, 9));
  // The run gives no record when there are no issues, and that is passed on as nullopt.
  if (!record) return std::nullopt;
  return ToJson(*record);
}

// Traced: "nine" scores 9 and passes, while "eight" scores 8, below the threshold, and fails.
// "listed" is answered with an array whose first item scores 10, so it passes. "unscored" and
// "empty" get no review at all, which gives 3 reviewed, 2 passed, 1 failed and 2 failed reviews.
TEST(IssueReviewerTest, ThresholdMissingScoresAndArrayAnswers) {
  testing::FakeAiClient fake({
      TitleRule("nine",
                {{"confidence_score", 9}, {"is_real_bug", true}, {"recommendation", "approve"}}),
      TitleRule("eight", {{"confidence_score", 8}}),
      TitleRule("unscored", {{"notes", "no score"}}),
      TitleRule("listed", {{{"confidence_score", 10}}}),
      TitleRule("empty", ordered_json::array()),
  });
  auto issues = Issues({"nine", "eight", "unscored", "listed", "empty"});
  RecordingLog log;
  auto record = Review(fake, issues, 0, PngBase64(50), &log);
  ASSERT_TRUE(record);
  const ordered_json& metadata = (*record)["review_metadata"];
  EXPECT_EQ(metadata["confidence_threshold"], 9);
  EXPECT_EQ(metadata["total_issues_reviewed"], 3);
  EXPECT_EQ(metadata["issues_passed"], 2);
  EXPECT_EQ(metadata["issues_failed"], 1);
  // The empty array and the answer without a score: no review, not a rejection.
  EXPECT_EQ(metadata["failed_reviews"], 2);
  const ordered_json& passed = (*record)["passed_issues"];
  ASSERT_EQ(passed.size(), 2u);
  EXPECT_EQ(passed[0]["issue"]["bug_title"], "nine");
  EXPECT_EQ(passed[0]["issue"]["bug_confidence"], 9);
  EXPECT_EQ(passed[0]["is_real_bug"], true);
  EXPECT_EQ(passed[0]["recommendation"], "approve");
  EXPECT_EQ(passed[1]["issue"]["bug_title"], "listed");
  EXPECT_EQ(passed[1]["issue"]["bug_confidence"], 10);
  EXPECT_EQ(passed[1]["confidence_score"], 10);
  // Fields missing from the answer default to false and "unknown".
  EXPECT_EQ(passed[1]["is_real_bug"], false);
  EXPECT_EQ(passed[1]["recommendation"], "unknown");
  EXPECT_EQ(ToJson(issues[2])["bug_confidence"], 5);  // failed review: unchanged
  EXPECT_EQ(ToJson(issues[4])["bug_confidence"], 5);
  for (const char* line :
       {"[corwin] Note: Received JSON array, using first item",
        "[corwin] Empty JSON array received",
        "[corwin] Issue FAILED review (confidence: 8/10, threshold: 9/10)",
        "[corwin] Issue PASSED review (confidence: 9/10)", "[corwin] Total issues found: 7",
        "[corwin]   Passed Review (≥9/10): 2 issues", "[corwin]   Failed Review (<9/10): 1 issues",
        "[corwin]   Total Reviewed: 3 issues"}) {
    EXPECT_TRUE(log.Wrote(line)) << line;
  }
  // Counts the log lines ending in " - Failed", one for each of the two issues that got no review.
  int failed_lines = 0;
  for (const auto& line : log.lines) failed_lines += line.ends_with(" - Failed");
  EXPECT_EQ(failed_lines, 2);
  // Each request carries the single screenshot, 50 pixels wide.
  for (const auto& request : fake.Requests()) EXPECT_EQ(ImageWidths(request), std::vector<int>{50});
}

// With a cap of 2 only "a" and "b" are sent and reviewed, and with no screenshot the requests
// carry no image.
TEST(IssueReviewerTest, CapReviewsOnlyTheFirstIssuesAndTextOnlyWithoutScreenshot) {
  testing::FakeAiClient fake({Rule("- Title: ", {{"confidence_score", 10}})});
  auto issues = Issues({"a", "b", "c", "d", "e"});
  auto record = Review(fake, issues, 2, std::nullopt, nullptr);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)["review_metadata"]["total_issues_reviewed"], 2);
  ASSERT_EQ((*record)["passed_issues"].size(), 2u);
  EXPECT_EQ((*record)["passed_issues"][1]["issue"]["bug_title"], "b");
  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) EXPECT_TRUE(ImageWidths(request).empty());
}

// Nothing is sent and no record comes back, but the zero total is still logged.
TEST(IssueReviewerTest, NoIssuesMakeNoRequest) {
  testing::FakeAiClient fake({});
  std::vector<Issue> none;
  RecordingLog log;
  EXPECT_FALSE(Review(fake, none, 0, PngBase64(50), &log));
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_TRUE(log.Wrote("[corwin]   Total Reviewed: 0 issues"));
}

}  // namespace
}  // namespace vantrel
