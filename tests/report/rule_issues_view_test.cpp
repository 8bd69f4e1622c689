// The report's accessibility rule section: its cards, filters and boxed
// screenshots, the count beside the AI's issues, and the links from AI
// accessibility issues to the rule violations on the same elements.
#include "report/rule_issues_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audit/rule_issues.h"
#include "page/rule_checks.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/report_view.h"
#include "report/summary.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/recording_log.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

ordered_json RuleIssue(const std::string& rule_id, const std::string& impact,
                       const std::string& selector, const std::string& html) {
  return {{"bug_title", "Rule " + rule_id},
          {"bug_type", {"Accessibility", "WCAG 2.0 A"}},
          {"bug_priority", PriorityOfImpact(impact)},
          {"rule_based", true},
          {"rule_id", rule_id},
          {"impact", impact},
          {"wcag", {"1.1.1"}},
          {"help_url", "https://dequeuniversity.com/rules/axe/4.14/" + rule_id},
          {"elements", {{{"selector", selector}, {"html", html}}}},
          {"elements_total", 3}};
}

ordered_json AiIssue(const std::string& audit, const std::string& elements) {
  ordered_json issue = TestIssue("AI finding", 8);
  issue["audit"] = audit;
  issue["possibly_relevant_page_elements"] = elements;
  return issue;
}

TEST(RuleIssuesViewTest, AnAiAccessibilityIssueLinksToTheRuleOnItsElement) {
  const ordered_json logo = RuleIssue("image-alt", "critical", "#logo", "<img id=\"logo\">");
  const ordered_json link =
      RuleIssue("link-name", "serious", "a[href$=\"cart\"]", "<a href=\"/cart\">");
  struct Case {
    const char* what;
    ordered_json ai_issue;
    const ordered_json& rule_issue;
    bool linked;
  };
  const Case cases[] = {
      {"by the id as a selector", AiIssue("Accessibility Audit", "img#logo lacks alt"), logo, true},
      {"by the id attribute", AiIssue("WCAG Audit", "<img id=\"logo\" src=x>"), logo, true},
      {"by the engine's selector", AiIssue("Element Accessibility Audit", "a[href$=\"cart\"]"),
       link, true},
      {"by the opening tag", AiIssue("Accessibility Audit", "<a href=\"/cart\">Cart</a>"), link,
       true},
      {"another element", AiIssue("Accessibility Audit", "#banner"), logo, false},
      {"not an accessibility finding", AiIssue("Security Audit", "#logo"), logo, false},
      {"no elements named", AiIssue("Accessibility Audit", ""), logo, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report::PointsAtRuleElement(c.ai_issue, c.rule_issue), c.linked) << c.what;
  }
  ordered_json tagged = AiIssue("UI Audit", "#logo");
  tagged["bug_type"] = {"Accessibility"};
  EXPECT_TRUE(report::PointsAtRuleElement(tagged, logo));
}

TEST(RuleIssuesViewTest, CardsCarryImpactWcagHelpAndTheFilterOptions) {
  TempDir run;
  fs::create_directories(run.path() / RULE_SCREENSHOTS_FOLDER);
  WriteFile(run.path() / RULE_SCREENSHOTS_FOLDER / "00-image-alt.png", "png");
  ordered_json shot = RuleIssue("image-alt", "critical", "#logo", "<img id=\"logo\">");
  shot["screenshot"] = "rule_screenshots/00-image-alt.png";
  ordered_json outside = RuleIssue("label", "minor", "#q", "<input id=\"q\">");
  outside["screenshot"] = "rule_screenshots/../../secret.png";
  const ordered_json view =
      report::RuleIssuesView(ordered_json::array({shot, outside, "not an issue"}), run.path());

  EXPECT_EQ(view["count"], 2);
  const ordered_json& card = view["cards"][0];
  EXPECT_EQ(card["anchor"], "rule-1");
  EXPECT_EQ(card["impact_name"], "Critical");
  EXPECT_EQ(card["band"], "critical");
  EXPECT_EQ(card["priority"], "9");
  EXPECT_EQ(card["wcag"], "1.1.1");
  EXPECT_EQ(card["help_link"], "https://dequeuniversity.com/rules/axe/4.14/image-alt");
  EXPECT_EQ(card["more_elements"], 2);
  EXPECT_EQ(
      card["image"],
      "file://" + fs::absolute(run.path() / RULE_SCREENSHOTS_FOLDER / "00-image-alt.png").string());
  EXPECT_EQ(view["cards"][1]["image"], "") << "a screenshot outside its folder is never shown";
  EXPECT_EQ(view["impact_options"],
            ordered_json::parse(R"([{"key": "critical", "name": "Critical", "count": 1},
                                    {"key": "minor", "name": "Minor", "count": 1}])"));
  EXPECT_EQ(view["rule_options"][1], ordered_json({{"key", "label"}, {"name", "label"}}));
}

TEST(RuleIssuesViewTest, TheReportShowsRuleIssuesInTheirOwnSectionWithLinksAndCounts) {
  TempDir dir;
  const fs::path run = dir.path();
  WriteSavedPage(run, "http://127.0.0.1:9/");
  fs::create_directories(run / RULE_SCREENSHOTS_FOLDER);
  const std::string png = EncodePng(Image{2, 2, 3, std::vector<unsigned char>(12, 7)});
  WriteFile(run / RULE_SCREENSHOTS_FOLDER / "00-image-alt.png", png);
  ordered_json logo = RuleIssue("image-alt", "critical", "#logo", "<img id=\"logo\">");
  logo["screenshot"] = "rule_screenshots/00-image-alt.png";
  WriteJsonFile(run / RULE_ISSUES_FILE, ordered_json::array({logo}));
  const ordered_json ai = AiIssue("Accessibility Audit", "The logo image #logo has no text");

  const report::ReportRecord generated =
      report::Generate({.label = "HOME",
                        .screenshot_path = run / "screenshot.png",
                        .url = "http://127.0.0.1:9/",
                        .issues_reviewed = ReviewedIssues({ai}),
                        .out_dir = run});
  const ordered_json record = ToJson(generated);
  ASSERT_EQ(record["rule_issues_per_page"].size(), 1u);
  EXPECT_EQ(record["rule_issues_per_page"][0]["screenshot_url"],
            fs::absolute(run / RULE_SCREENSHOTS_FOLDER / "00-image-alt.png").string());
  RecordingLog log;
  ::testing::internal::CaptureStdout();
  report::Render(log,
                 report::ViewInputsOf(RunFolder(run), generated, summary::Read(RunFolder(run))),
                 report::REPORT_TEMPLATE, {.open_in_browser = false});
  ::testing::internal::GetCapturedStdout();
  const std::string html = ReadFile(run / "report.html");

  EXPECT_THAT(html, HasSubstr("id=\"rule-1\""));
  EXPECT_THAT(html, HasSubstr("<a href=\"#rule-1\">image-alt</a>"));
  EXPECT_THAT(html, HasSubstr("1 found by the AI audits, 1 by accessibility rules"));
  EXPECT_THAT(html, HasSubstr("id=\"filter-impact\""));
  EXPECT_THAT(html, HasSubstr("<option value=\"image-alt\">image-alt</option>"));
  EXPECT_THAT(html, HasSubstr("<img class=\"thumb\" tabindex=\"0\" src=\"data:image/"))
      << "the boxed screenshot is embedded";

  // A run without rule issues keeps its record as it was and says why the section is empty.
  fs::remove(run / RULE_ISSUES_FILE);
  const report::ReportRecord older =
      report::Generate({.screenshot_path = run / "screenshot.png", .out_dir = run});
  EXPECT_FALSE(ToJson(older).contains("rule_issues_per_page"));
  ::testing::internal::CaptureStdout();
  report::Render(log, report::ViewInputsOf(RunFolder(run), older, summary::Read(RunFolder(run))),
                 report::REPORT_TEMPLATE, {.open_in_browser = false});
  ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(ReadFile(run / "report.html"),
              HasSubstr("No accessibility rule violations, or the rule checks did not run"));
  EXPECT_THAT(ReadFile(run / "report.html"), Not(HasSubstr("by accessibility rules")));
}

// A rule violation is a finding like an AI issue: the headline count, the
// priority tiles and the grade's colour weigh both, as the priority gate does.
TEST(RuleIssuesViewTest, RuleViolationsCountInTheHeadlineTilesAndTheGradeColour) {
  struct Case {
    std::vector<int> ai_priorities;
    std::vector<std::string> rule_impacts;
    std::string grade;
    std::size_t findings;
    std::vector<int> bands;  // critical, high, medium, low
    std::string grade_level;
  };
  const std::vector<Case> cases = {
      {{5, 3}, {"critical"}, "B+", 3, {1, 0, 1, 1}, "c"},
      {{5}, {}, "B+", 1, {0, 0, 1, 0}, "b"},
      {{}, {"serious", "minor"}, "A", 2, {0, 1, 0, 1}, "a"},
      {{9}, {"moderate"}, "A-", 2, {1, 0, 1, 0}, "c"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path run = dir.path();
    WriteSavedPage(run, "http://127.0.0.1:9/");
    ordered_json rules = ordered_json::array();
    for (const std::string& impact : c.rule_impacts)
      rules.push_back(RuleIssue("rule-" + impact, impact, "#x", "<p id=\"x\">"));
    if (!c.rule_impacts.empty()) WriteJsonFile(run / RULE_ISSUES_FILE, rules);
    std::vector<ordered_json> ai;
    for (int priority : c.ai_priorities) ai.push_back(TestIssue("AI finding", priority));
    WriteJsonFile(run / "summary.json", {{"letter_grade", c.grade}});
    const report::ReportRecord record = report::Generate({.label = "HOME",
                                                          .screenshot_path = run / "screenshot.png",
                                                          .issues_reviewed = ReviewedIssues(ai),
                                                          .out_dir = run});
    const ordered_json view = report::TemplateData(
        report::ViewInputsOf(RunFolder(run), record, summary::Read(RunFolder(run))))["view"];
    const std::string name = c.grade + " with " + rules.dump();
    EXPECT_EQ(view["finding_count"], c.findings) << name;
    EXPECT_EQ(view["issue_count"], c.ai_priorities.size()) << name << ": the AI's own section";
    for (std::size_t band = 0; band < c.bands.size(); ++band)
      EXPECT_EQ(view["finding_bands"][band]["count"], c.bands[band]) << name << " band " << band;
    EXPECT_EQ(view["critical_count"], c.bands[0]) << name;
    EXPECT_EQ(view["grade_level"], c.grade_level) << name;
  }
}

}  // namespace
}  // namespace vantrel::testing
