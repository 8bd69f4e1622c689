// The SARIF log of the reviewed issues, checked against the SARIF 2.1.0
// schema and read back as code scanning reads it.
#include "export/sarif_report.h"

#include <gtest/gtest.h>

#include "support/json_write.h"
#include "tests/export/result_validators.h"
#include "tests/export/run_folder_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Serves both as each issue's url and as the page URL handed to the writer, so most results point
// at this page either way.
constexpr const char* PAGE = "http://127.0.0.1:8080/login.html";

// Builds a reviewed issue with the fields the report reads. The priority is an ordered_json so
// callers can pass numbers, strings or null.
ordered_json Issue(const std::string& title, const std::string& audit, ordered_json priority) {
  return {{"bug_title", title},
          {"bug_type", {"Security", "OWASP A02"}},
          {"bug_confidence", 9},
          {"bug_priority", std::move(priority)},
          {"bug_reasoning_why_a_bug", "Because."},
          {"suggested_fix", "Use HTTPS."},
          {"tester", "Mara"},
          {"audit", audit},
          {"url", PAGE}};
}

// Writes the reviewed issues and the log of them, which must conform.
ordered_json WrittenLog(const TempDir& dir, const std::optional<std::vector<ordered_json>>& issues,
                        const std::string& page_url = PAGE) {
  // The writer reads its issues from this run folder. When issues is nullopt, no
  // issues_reviewed.json is written here, and a caller may have written its own beforehand.
  const fs::path run = dir.path() / "run";
  fs::create_directories(run);
  if (issues) {
    WriteReviewedIssues(run, *issues);
  }
  const fs::path file = dir.path() / "results.sarif";
  WriteSarifReport(file, run, page_url);
  const ProgramResult valid = ValidateSarif(file);
  // EXPECT rather than ASSERT, so a schema failure still returns the log and the caller's checks
  // on its content run too.
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err << ReadFile(file);
  return ReadJsonFile(file);
}

TEST(SarifReportTest, LevelFollowsThePriority) {
  struct Case {
    ordered_json priority;
    const char* level;
  };
  // Traced thresholds: 7 and above gives error, from 5 to below 7 gives warning (6.5 is a
  // warning), and below 5 gives note (4.9). The string "9" is not read as a number and gives note,
  // as do null and a missing priority.
  const Case cases[] = {{10, "error"},    {9, "error"},   {8, "error"},     {7, "error"},
                        {6.5, "warning"}, {6, "warning"}, {5, "warning"},   {4.9, "note"},
                        {1, "note"},      {"9", "note"},  {nullptr, "note"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SarifLevel({{"bug_priority", c.priority}}), c.level) << c.priority.dump();
  }
  EXPECT_EQ(SarifLevel(ordered_json::object()), "note");
}

TEST(SarifReportTest, OneRulePerAuditAndOneResultPerReviewedIssue) {
  TempDir dir;
  ordered_json elsewhere = Issue("Broken link", "Content Audit", 5);
  elsewhere["url"] = "http://127.0.0.1:8080/help.html";
  ordered_json no_url = Issue("Tiny text", "UI Audit", 3);
  // A url that is no URL falls back to the page URL given to the writer, as the fourth expected
  // result shows. The help.html issue keeps its own address.
  no_url["url"] = "not a url at all";
  const ordered_json log = WrittenLog(
      dir, std::vector<ordered_json>{Issue("Plain HTTP form", "Security Audit", 9), elsewhere,
                                     Issue("Password in URL", "Security Audit", 10), no_url});

  EXPECT_EQ(log["version"], "2.1.0");
  const ordered_json& run = log["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "Vantrel");
  const ordered_json& rules = run["tool"]["driver"]["rules"];
  // There is one rule per distinct audit, in order of first appearance: Security, Content, UI. The
  // second security issue reuses index 0. The id is the audit lowercased with hyphens for spaces,
  // and the name drops the spaces.
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[0]["id"], "security-audit");
  EXPECT_EQ(rules[0]["name"], "SecurityAudit");
  EXPECT_EQ(rules[0]["shortDescription"]["text"], "Security Audit");
  EXPECT_EQ(rules[1]["id"], "content-audit");
  EXPECT_EQ(rules[2]["id"], "ui-audit");

  const ordered_json& results = run["results"];
  ASSERT_EQ(results.size(), 4u);
  struct Expected {
    const char* rule;
    int rule_index;
    const char* level;
    const char* uri;
  };
  const Expected expected[] = {{"security-audit", 0, "error", PAGE},
                               {"content-audit", 1, "warning", "http://127.0.0.1:8080/help.html"},
                               {"security-audit", 0, "error", PAGE},
                               {"ui-audit", 2, "note", PAGE}};
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i]["ruleId"], expected[i].rule);
    EXPECT_EQ(results[i]["ruleIndex"], expected[i].rule_index);
    EXPECT_EQ(results[i]["level"], expected[i].level);
    EXPECT_EQ(results[i]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"],
              expected[i].uri);
  }
  EXPECT_EQ(results[0]["message"]["text"], "Plain HTTP form: Because.");
  // bug_confidence, bug_priority and suggested_fix are renamed to confidence, priority and fix,
  // tester is kept, and the bug_type list becomes tags.
  EXPECT_EQ(results[0]["properties"], ordered_json({{"confidence", 9},
                                                    {"priority", 9},
                                                    {"fix", "Use HTTPS."},
                                                    {"tester", "Mara"},
                                                    {"tags", {"Security", "OWASP A02"}}}));
  // Fingerprints tell issues apart and stay the same for the same issue.
  EXPECT_NE(results[0]["partialFingerprints"], results[2]["partialFingerprints"]);
  // The same issue written under a different folder must give identical fingerprints. This shows
  // they do not depend on where the run folder lies.
  TempDir again;
  EXPECT_EQ(WrittenLog(again, std::vector<ordered_json>{Issue(
                                  "Plain HTTP form", "Security Audit",
                                  9)})["runs"][0]["results"][0]["partialFingerprints"],
            results[0]["partialFingerprints"]);
}

// Shape of a rule-based accessibility issue: rule_based marks it, and rule_id, help, help_url,
// wcag and elements describe the engine rule and the element found.
ordered_json RuleIssue(const std::string& rule_id, int priority, const std::string& selector) {
  return {{"bug_title", "Images must have alternative text"},
          {"bug_priority", priority},
          {"bug_confidence", 10},
          {"bug_reasoning_why_a_bug", "Ensure images have alternative text (1 element)."},
          {"audit", "Accessibility Rules"},
          {"url", PAGE},
          {"rule_based", true},
          {"rule_id", rule_id},
          {"impact", "critical"},
          {"wcag", {"1.1.1"}},
          {"help", "Images must have alternative text"},
          {"help_url", "https://dequeuniversity.com/rules/axe/4.14/" + rule_id},
          {"elements", {{{"selector", selector}, {"html", "<img>"}}}}};
}

TEST(SarifReportTest, AccessibilityRuleIssuesGetOneRulePerEngineRuleWithItsHelp) {
  TempDir dir;
  const fs::path run = dir.path() / "run";
  fs::create_directories(run);
  WriteReviewedIssues(run, {Issue("Plain HTTP form", "Security Audit", 9)});
  // The reviewed issue takes rule 0. The rule issues follow it, with one rule per distinct rule_id
  // under an axe/ prefix: both image-alt issues share rule 1, and label gets rule 2.
  WriteJsonFile(run / "rule_issues.json", ordered_json::array({RuleIssue("image-alt", 9, "#logo"),
                                                               RuleIssue("image-alt", 9, "#banner"),
                                                               RuleIssue("label", 5, "#q")}));
  const fs::path file = dir.path() / "results.sarif";
  WriteSarifReport(file, run, PAGE);
  const ProgramResult valid = ValidateSarif(file);
  ASSERT_EQ(valid.status, 0) << valid.out << valid.err << ReadFile(file);
  const ordered_json log = ReadJsonFile(file);

  const ordered_json& rules = log["runs"][0]["tool"]["driver"]["rules"];
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(rules[1]["id"], "axe/image-alt");
  EXPECT_EQ(rules[1]["helpUri"], "https://dequeuniversity.com/rules/axe/4.14/image-alt");
  EXPECT_EQ(rules[1]["shortDescription"]["text"], "Images must have alternative text");
  // The tags are vantrel and accessibility, followed by each wcag criterion with a WCAG prefix.
  EXPECT_EQ(rules[1]["properties"]["tags"],
            ordered_json({"vantrel", "accessibility", "WCAG 1.1.1"}));
  EXPECT_EQ(rules[2]["id"], "axe/label");

  const ordered_json& results = log["runs"][0]["results"];
  ASSERT_EQ(results.size(), 4u);
  EXPECT_EQ(results[1]["ruleId"], "axe/image-alt");
  EXPECT_EQ(results[1]["ruleIndex"], 1);
  EXPECT_EQ(results[1]["level"], "error");
  // The label issue has priority 5, which maps to warning under the same thresholds as reviewed
  // issues.
  EXPECT_EQ(results[3]["level"], "warning");
  // The message is the title, a colon and the reasoning, then "Elements:" followed by the
  // selectors of that issue's own elements.
  EXPECT_EQ(results[1]["message"]["text"],
            "Images must have alternative text: Ensure images have alternative text (1 element). "
            "Elements: #logo");
  EXPECT_EQ(results[1]["properties"]["impact"], "critical");
  // Two elements of one rule on one page are two alerts.
  EXPECT_NE(results[1]["partialFingerprints"], results[2]["partialFingerprints"]);
}

TEST(SarifReportTest, RunsWithoutReviewedIssuesGiveAnEmptyLog) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
  };
  // A missing file, a JSON null and an object without passed_issues must each still give a
  // conforming log with no results and no rules.
  const Case cases[] = {{"no file", std::nullopt},
                        {"null: no issue passed", "null"},
                        {"no passed_issues", R"({"review_metadata": {}})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directories(dir.path() / "run");
    if (c.file) WriteFile(dir.path() / "run" / "issues_reviewed.json", *c.file);
    const ordered_json log = WrittenLog(dir, std::nullopt);
    EXPECT_TRUE(log["runs"][0]["results"].empty());
    EXPECT_TRUE(log["runs"][0]["tool"]["driver"]["rules"].empty());
  }
}

TEST(SarifReportTest, AnIssueWithoutTitleOrAuditStillConforms) {
  TempDir dir;
  // An empty page URL together with an issue without url leaves no location. The missing audit
  // becomes rule "other", and the missing title becomes "Untitled issue".
  const ordered_json log = WrittenLog(dir, std::vector<ordered_json>{{{"bug_priority", 8}}}, "");
  const ordered_json& result = log["runs"][0]["results"][0];
  EXPECT_EQ(result["ruleId"], "other");
  EXPECT_EQ(result["message"]["text"], "Untitled issue");
  EXPECT_FALSE(result.contains("locations"));  // no URL known at all
}

}  // namespace
}  // namespace vantrel::testing
