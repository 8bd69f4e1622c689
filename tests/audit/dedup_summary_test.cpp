/*
 * Checks how the audit's issue lists are merged and summarised. ApplyDeduplication keeps the
 * issues an AI answer names as unique or primary, and MergeSameFindings merges plainly equal
 * findings when there is no answer. The executive summary helpers complete an AI summary, build a
 * fallback from the issues, or give the fixed summary for none. The file also covers reading a
 * review score and the text of the confidence prompt. Small helpers build issues from titles alone
 * and read the titles back through ToJson, so results can be compared as plain strings.
 */
#include <gtest/gtest.h>

#include "audit/deduplication.h"
#include "audit/executive_summary.h"
#include "audit/issue_reviewer.h"
#include "audit/prompts/confidence_prompt.h"
#include "tests/support/issue_fixtures.h"

namespace vantrel {
namespace {

using testing::IssueOf;
using testing::IssuesOf;

// Builds one issue per title with only bug_title set, so each test can refer to issues by their
// position.
std::vector<Issue> Issues(std::initializer_list<const char*> titles) {
  std::vector<Issue> issues;
  for (const char* title : titles) issues.push_back(IssueOf({{"bug_title", title}}));
  return issues;
}

// Reads each title back from the issue's JSON form, keeping the order of the list.
std::vector<std::string> Titles(const std::vector<Issue>& issues) {
  std::vector<std::string> titles;
  for (const auto& issue : issues) titles.push_back(ToJson(issue)["bug_title"]);
  return titles;
}

TEST(DeduplicationTest, KeepsUniqueAndPrimaryIndicesInOriginalOrder) {
  auto issues = Issues({"zero", "one", "two"});
  struct Case {
    ordered_json answer;
    std::vector<std::string> kept;
  };
  // The cases run on the issues zero, one and two. In the first, 2 is primary and 1 is unique, so
  // "one" and "two" remain in index order rather than answer order, while the empty answer keeps
  // nothing. A group without primary_issue_index keeps index 0, as the expected "zero" shows.
  // Repeated indices collapse, and the text "1" and the out-of-range 9 are ignored.
  const Case cases[] = {
      {ordered_json::parse(
           R"({"duplicate_groups": [{"primary_issue_index": 2, "duplicate_issue_indices": [0]}],
                              "unique_issues": [1]})"),
       {"one", "two"}},
      {ordered_json::object(), {}},
      {ordered_json::parse(
           R"({"duplicate_groups": [{"duplicate_issue_indices": [1]}], "unique_issues": [2]})"),
       {"zero", "two"}},
      {ordered_json::parse(R"({"unique_issues": [2, 0, 2, "1", 9]})"), {"zero", "two"}},
  };
  for (const auto& c : cases) {
    auto result = ApplyDeduplication(issues, c.answer);
    EXPECT_EQ(Titles(result.issues), c.kept) << c.answer.dump();
    // The groups are passed through as the answer gave them, or as an empty array when it has
    // none.
    EXPECT_EQ(result.groups, c.answer.value("duplicate_groups", ordered_json::array()));
  }
}

// Without the AI's answer only the plainly same findings merge.
TEST(DeduplicationTest, WithoutAnAnswerTheSameTitleAndElementsMerge) {
  // Issues 0, 1 and 4 differ only in case and surrounding spaces, so they form one group with 0 as
  // primary. Issue 2 differs in its elements and issue 3 in its title, so both stay.
  std::vector<Issue> issues;
  for (const auto& [title, elements] : std::vector<std::pair<const char*, const char*>>{
           {"Low contrast", "#nav a"},
           {"low contrast ", " #nav a"},   // the same finding, written a little apart
           {"Low contrast", "#footer a"},  // another place
           {"Missing label", "#nav a"},
           {"Low contrast", "#nav a"}}) {
    issues.push_back(
        IssueOf({{"bug_title", title}, {"possibly_relevant_page_elements", elements}}));
  }
  const DeduplicationResult merged = MergeSameFindings(issues);
  EXPECT_EQ(Titles(merged.issues),
            (std::vector<std::string>{"Low contrast", "Low contrast", "Missing label"}));
  // The group records the kept index, the merged indices in order, a fixed reasoning and the
  // primary's title, with group_id counting from 1.
  EXPECT_EQ(merged.groups, ordered_json::parse(R"([{"group_id": 1, "primary_issue_index": 0,
      "duplicate_issue_indices": [1, 4], "reasoning": "The same title and page elements.",
      "group_title": "Low contrast"}])"));
}

// Missing fields get placeholders ("Unknown Issue", "Unknown", confidence 0), while a given
// priority is kept and index is the position in the input. The dump is compared as text, so the
// key order is part of the result.
TEST(DeduplicationTest, DescriptionsFillMissingValues) {
  auto described = DescribeIssuesForDeduplication({IssueOf({{"bug_priority", 7}})});
  EXPECT_EQ(
      described[0].dump(),
      R"({"index":0,"title":"Unknown Issue","audit":"Unknown","tester":"Unknown","confidence":0,"priority":7})");
}

// The answer's total of 10 is replaced by 3+2+1+0 = 6. Fields the answer lacks come from the
// fallback, which gives 9 keys, and an empty answer returns the fallback unchanged.
TEST(ExecutiveSummaryTest, TotalIsTheSumOfThePriorityCounts) {
  ordered_json answer = {{"total_issues", 10},
                         {"critical_issues", 3},
                         {"high_priority_issues", 2},
                         {"medium_priority_issues", 1},
                         {"low_priority_issues", 0}};
  auto fallback = FallbackSummary(Issues({"a"}));
  auto summary = CompleteSummary(answer, fallback);
  EXPECT_EQ(summary["total_issues"], 6);
  EXPECT_EQ(summary["overall_assessment"], fallback["overall_assessment"]);
  EXPECT_EQ(summary.size(), 9u);
  EXPECT_EQ(CompleteSummary(ordered_json::object(), fallback), fallback);
}

// Traced: priority 9 counts as critical, 8 as high and 5 as medium, and the issue with no priority
// reads as 0 and lands in low. Categories count by audit in first-seen order, with "Other" for a
// missing audit.
TEST(ExecutiveSummaryTest, FallbackBucketsCategoriesAndRanking) {
  std::vector<ordered_json> issues = {
      {{"bug_title", "nine"}, {"bug_priority", 9}, {"audit", "UI Audit"}},
      {{"bug_title", "eight"}, {"bug_priority", 8}, {"audit", "Form Audit"}},
      {{"bug_title", "five"}, {"bug_priority", 5}, {"audit", "UI Audit"}},
      {{"bug_title", "none"}},
  };
  auto summary = FallbackSummary(IssuesOf(issues));
  EXPECT_EQ(summary["total_issues"], 4);
  EXPECT_EQ(summary["critical_issues"], 1);
  EXPECT_EQ(summary["high_priority_issues"], 1);
  EXPECT_EQ(summary["medium_priority_issues"], 1);
  EXPECT_EQ(summary["low_priority_issues"], 1);
  EXPECT_EQ(summary["issue_categories"].dump(), R"({"UI Audit":2,"Form Audit":1,"Other":1})");
  EXPECT_EQ(summary["ranked_issues"][0].dump(),
            R"({"index":0,"title":"nine","priority":9,"reasoning":"Ranked by priority score"})");
  EXPECT_EQ(summary["ranked_issues"][3]["title"], "none");
  EXPECT_EQ(summary["ranked_issues"][3]["priority"], 0);
  EXPECT_EQ(summary["overall_assessment"],
            "Found 4 issues with 1 critical problems requiring immediate attention.");

  // Twelve issues with priorities alternating between 0 and 1. Ranking is by priority, highest
  // first, stable among ties, and cut to 10, so "1", "3", "5", "7", "9" and "11" take the first
  // six places and "0" is seventh.
  std::vector<ordered_json> many;
  for (int i = 0; i < 12; ++i)
    many.push_back({{"bug_title", std::to_string(i)}, {"bug_priority", i % 2}});
  auto ranked = FallbackSummary(IssuesOf(many))["ranked_issues"];
  ASSERT_EQ(ranked.size(), 10u);
  EXPECT_EQ(ranked[0]["title"], "1");  // ties keep their order
  EXPECT_EQ(ranked[1]["title"], "3");
  EXPECT_EQ(ranked[6]["title"], "0");
}

// With no issues the fixed summary is used instead of counts built from a list.
TEST(ExecutiveSummaryTest, NoIssuesGiveTheFixedSummary) {
  auto summary = NoIssueSummary();
  EXPECT_EQ(summary["total_issues"], 0);
  EXPECT_EQ(summary["overall_assessment"], "No issues found on this page.");
  EXPECT_EQ(summary["recommended_actions"],
            ordered_json::array(
                {"Page appears to be in good condition with no significant issues identified."}));
}

// Numbers are taken as they are and numeric text is parsed. Non-numeric text and a missing score
// both read as 0.
TEST(ReviewTest, ScoreReading) {
  EXPECT_EQ(ReviewScore({{"confidence_score", 9}}), 9);
  EXPECT_EQ(ReviewScore({{"confidence_score", "8"}}), 8.0);
  EXPECT_EQ(ReviewScore({{"confidence_score", "high"}}), 0);
  EXPECT_EQ(ReviewScore({{"notes", "no score"}}), 0);
}

// Each fragment is searched for separately. Missing fields show "Unknown" or a default text, the
// bug types are joined with ", ", and the byline follows the tester in brackets.
TEST(ReviewTest, ConfidencePromptListsTheIssue) {
  std::string prompt = ConfidenceEvaluationPrompt(IssueOf({{"bug_title", "Tiny text"},
                                                           {"bug_type", {"UI", "Accessibility"}},
                                                           {"tester", "Aiden"},
                                                           {"byline", "Automated Analysis"},
                                                           {"bug_confidence", 7},
                                                           {"suggested_fix", "Use 14px"}}));
  for (const char* line :
       {"ISSUE DETAILS:\n- Title: Tiny text\n- App: Unknown\n- Bug Type: UI, Accessibility\n"
        "- Tester: Aiden (Automated Analysis)\n- Test Source: Unknown\n"
        "- Original Confidence: 7/10\n- Original Priority: Unknown/10\n",
        "\nBUG DESCRIPTION:\nNo description provided\n", "\nSUGGESTED FIX:\nUse 14px\n",
        "\nPAGE TEXT:\nNo text specified\n", "\"confidence_score\": <1-10>",
        "IMPORTANT GUIDELINES:"}) {
    EXPECT_NE(prompt.find(line), std::string::npos) << line;
  }
  // An issue with nothing set leaves the bug type empty rather than writing "Unknown".
  EXPECT_NE(ConfidenceEvaluationPrompt(Issue()).find("- Bug Type: \n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
