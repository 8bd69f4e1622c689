// Issue records from the rule engine's violations: the fields of the run's
// issue format, the impact table, the WCAG criteria and selector texts, the
// cap on elements and the screenshot reference.
#include "audit/rule_issues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page/rule_checks.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// An axe-style node with a one-item target list, its html, and the failure summary that becomes
// the issue's suggested fix.
ordered_json Node(const std::string& selector, const std::string& html) {
  return {{"target", {selector}},
          {"html", html},
          {"failureSummary", "Fix any of the following:\n  Element has no alt attribute"}};
}

// Wraps the violations with the test engine's name and version, from which the issue's byline
// "axe-core 4.14.1" is built.
ordered_json Results(ordered_json violations) {
  return {{"testEngine", {{"name", "axe-core"}, {"version", "4.14.1"}}},
          {"violations", std::move(violations)}};
}

// A critical image-alt violation whose tags name one WCAG criterion, with nodes #img0 up to
// #img(nodes-1).
ordered_json ImageAlt(int nodes) {
  ordered_json listed = ordered_json::array();
  for (int i = 0; i < nodes; ++i) {
    listed.push_back(Node("#img" + std::to_string(i), "<img id=\"img" + std::to_string(i) + "\">"));
  }
  return {{"id", "image-alt"},
          {"impact", "critical"},
          {"tags", {"cat.text-alternatives", "wcag2a", "wcag111", "section508"}},
          {"description", "Ensure <img> elements have alternative text"},
          {"help", "Images must have alternative text"},
          {"helpUrl", "https://dequeuniversity.com/rules/axe/4.14/image-alt"},
          {"nodes", std::move(listed)}};
}

// The screenshot file is written under the run folder before conversion, and the issue names it
// relative to that folder. Priority 9 comes from the critical impact, "WCAG 2.0 A" from the wcag2a
// tag and 1.1.1 from wcag111, and the element count goes into the reasoning.
TEST(RuleIssuesTest, AViolationBecomesAnIssueOfTheRunsFormatMarkedRuleBased) {
  testing::TempDir run;
  fs::create_directories(run.path() / RULE_SCREENSHOTS_FOLDER);
  testing::WriteFile(run.path() / RULE_SCREENSHOTS_FOLDER / "00-image-alt.png", "png");
  const auto issues =
      RuleIssues(Results(ordered_json::array({ImageAlt(2)})),
                 {.app = "Shop", .url = "http://127.0.0.1/", .run_dir = run.path()});
  ASSERT_EQ(issues.size(), 1u);
  const ordered_json issue = ToJson(issues[0]);
  EXPECT_EQ(issue["bug_title"], "Images must have alternative text");
  EXPECT_EQ(issue["bug_type"], ordered_json({"Accessibility", "WCAG 2.0 A"}));
  EXPECT_EQ(issue["bug_confidence"], 10);
  EXPECT_EQ(issue["bug_priority"], 9);
  EXPECT_EQ(issue["bug_reasoning_why_a_bug"],
            "Ensure <img> elements have alternative text (2 elements).");
  EXPECT_EQ(issue["suggested_fix"], "Fix any of the following:\n  Element has no alt attribute");
  EXPECT_EQ(issue["bug_why_fix"], "Required by WCAG 2.0 A, success criterion 1.1.1.");
  EXPECT_EQ(issue["possibly_relevant_page_elements"],
            "#img0: <img id=\"img0\">\n#img1: <img id=\"img1\">");
  EXPECT_EQ(issue["tester"], RULE_TESTER);
  EXPECT_EQ(issue["audit"], RULE_TESTER);
  EXPECT_EQ(issue["byline"], "axe-core 4.14.1");
  EXPECT_EQ(issue["app"], "Shop");
  EXPECT_EQ(issue["url"], "http://127.0.0.1/");
  EXPECT_EQ(issue["rule_based"], true);
  EXPECT_EQ(issue["rule_id"], "image-alt");
  EXPECT_EQ(issue["impact"], "critical");
  EXPECT_EQ(issue["wcag"], ordered_json({"1.1.1"}));
  EXPECT_EQ(issue["help_url"], "https://dequeuniversity.com/rules/axe/4.14/image-alt");
  // Each element keeps its first target as the selector alongside the full target list.
  EXPECT_EQ(issue["elements"][1],
            ordered_json({{"selector", "#img1"},
                          {"target", {"#img1"}},
                          {"html", "<img id=\"img1\">"},
                          {"failure_summary",
                           "Fix any of the following:\n  Element has no alt attribute"}}));
  EXPECT_EQ(issue["elements_total"], 2);
  EXPECT_EQ(issue["screenshot"], "rule_screenshots/00-image-alt.png");
}

// With MAX_RULE_ELEMENTS + 3 nodes the list is cut to the cap while elements_total keeps the full
// count. Without a screenshot file the key is left out, and an empty or absent violations list
// gives no issues.
TEST(RuleIssuesTest, ElementsAreCappedAndAMissingScreenshotIsNotNamed) {
  testing::TempDir run;
  const auto issues = RuleIssues(Results(ordered_json::array({ImageAlt(MAX_RULE_ELEMENTS + 3)})),
                                 {.run_dir = run.path()});
  ASSERT_EQ(issues.size(), 1u);
  const ordered_json issue = ToJson(issues[0]);
  EXPECT_EQ(issue["elements"].size(), MAX_RULE_ELEMENTS);
  EXPECT_EQ(issue["elements_total"], MAX_RULE_ELEMENTS + 3);
  EXPECT_FALSE(issue.contains("screenshot"));
  EXPECT_TRUE(RuleIssues(Results(ordered_json::array()), {}).empty());
  EXPECT_TRUE(RuleIssues(ordered_json::object(), {}).empty());
}

TEST(RuleIssuesTest, ImpactsMapOntoThePriorityBands) {
  EXPECT_EQ(PriorityOfImpact("critical"), 9);  // critical band, 9-10
  EXPECT_EQ(PriorityOfImpact("serious"), 7);   // high, 7-8
  EXPECT_EQ(PriorityOfImpact("moderate"), 5);  // medium, 5-6
  EXPECT_EQ(PriorityOfImpact("minor"), 3);     // low, 1-4
  // An empty or unknown impact falls back to the medium value 5.
  EXPECT_EQ(PriorityOfImpact(""), 5);
  EXPECT_EQ(PriorityOfImpact("unknown"), 5);
}

// Only criterion tags yield results: wcag111 gives 1.1.1 and wcag1412 gives 1.4.12, while the
// level tags wcag2a and wcag21aa, other tags and the non-text 7 are skipped. A single target is
// used as it is. Frame steps are joined with " >> ", and a nested list is joined with " >>> ".
TEST(RuleIssuesTest, CriteriaAndSelectorTexts) {
  EXPECT_THAT(WcagCriteria({"wcag2a", "wcag111", "wcag1412", "wcag21aa", "wcag412", "best-practice",
                            "section508", 7}),
              ElementsAre("1.1.1", "1.4.12", "4.1.2"));
  EXPECT_EQ(SelectorText({"#logo"}), "#logo");
  EXPECT_EQ(SelectorText({"iframe#a", "#q"}), "iframe#a >> #q");
  EXPECT_EQ(SelectorText(ordered_json::parse(R"(["iframe", ["#host", "button"]])")),
            "iframe >> #host >>> button");
}

// A run folder without the file gives an empty list. A non-object item such as 3 is skipped, and a
// file that is not an array throws Error.
TEST(RuleIssuesTest, ReadingARunsRuleIssues) {
  testing::TempDir run;
  EXPECT_TRUE(ReadRuleIssues(run.path()).empty()) << "an older run has none";
  WriteJsonFile(run.path() / RULE_ISSUES_FILE, ordered_json::array({{{"rule_id", "label"}}, 3}));
  ASSERT_EQ(ReadRuleIssues(run.path()).size(), 1u);
  WriteJsonFile(run.path() / RULE_ISSUES_FILE, ordered_json::object());
  EXPECT_THROW(ReadRuleIssues(run.path()), Error);
}

}  // namespace
}  // namespace vantrel
