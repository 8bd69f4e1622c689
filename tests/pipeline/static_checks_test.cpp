/*
 * Runs the static-checks phase against a scripted fake AI client and checks what it leaves in a
 * temporary run folder. RunStaticChecks takes a captured page and runs page-type detection, the
 * audits, a merge of duplicate issues, a summary and a review. It then writes its JSON files and
 * stamps meta.json when that file already exists. The tests read those files back and walk the
 * requests the fake recorded. Each screenshot is a PNG of a different width, so the width of a
 * request's image shows which capture it carried. The IssueChecker tests call the audit stage on
 * its own to check result order, failure counts, the screenshot precondition and element grouping.
 */
#include "pipeline/static_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audit/issue_checker.h"
#include "audit/rule_issues.h"
#include "page/rule_checks.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::AUDIT_PROMPT;
using testing::DEDUP_PROMPT;
using testing::DETECTION_PROMPT;
using testing::ImageWidths;
using testing::PngBase64;
using testing::PromptHas;
using testing::RecordingLog;
using testing::REVIEW_PROMPT;
using testing::Rule;
using testing::SUMMARY_PROMPT;

// The three widths differ so that ImageWidths on a request tells whether the viewport, full-page
// or small screenshot was sent.
constexpr int VIEWPORT = 40, FULL = 50, SMALL = 30;

// Gives the page all three screenshots, one console error and one failed network request, so the
// console and network audits have logs to send.
PageData CapturedPage() {
  return testing::PageDataOf(
      {{"url", "http://127.0.0.1:9/shop"},
       {"app_name", "Shop"},
       {"imgB64", PngBase64(VIEWPORT)},
       {"full_imgB64", PngBase64(FULL)},
       {"small_imgB64", PngBase64(SMALL)},
       {"console", {"TypeError: total is undefined"}},
       {"network_traffic", {{{"url", "http://127.0.0.1:9/app.js"}, {"status", 404}}}}});
}

// Reads one file the phase wrote into the run folder.
ordered_json Files(const std::filesystem::path& dir, const char* name) {
  return ReadJsonFile(dir / name);
}

// Every item must be a string, because get<std::string> throws on any other type.
std::vector<std::string> Strings(const ordered_json& array) {
  std::vector<std::string> texts;
  for (const auto& item : array) texts.push_back(item.get<std::string>());
  return texts;
}

// Runs the phase against the fake on a fresh loop.
void RunExec(testing::FakeAiClient& fake, const PageData& page_data,
             const std::filesystem::path& dir, Log* log, int report_max = 0, int threshold = 9,
             std::optional<Flags> flags = std::nullopt) {
  // RunToCompletion drives the coroutine to its end, so every output file exists once RunExec
  // returns.
  RunToCompletion(RunStaticChecks(page_data, dir,
                                  {.report_max = report_max,
                                   .report_threshold = threshold,
                                   .checks = std::move(flags),
                                   .ai = fake.Context()},
                                  log));
}

TEST(StaticChecksTest, WritesTheSixFilesAndSendsEachRequestItsImage) {
  // Each rule pairs a prompt fragment with a canned answer. The audit rule gives every audit the
  // same single issue, so thirteen audits yield thirteen issues. The merge answer keeps issue 1 as
  // unique and makes issue 2 the primary of a group that swallows issue 0.
  testing::FakeAiClient fake({
      Rule(DETECTION_PROMPT,
           {{"contains_form", true}, {"contains_bot_detection", true}, {"confidence", "high"}}),
      Rule(AUDIT_PROMPT, {{{"bug_title", "Label missing"}, {"bug_priority", 5}}}),
      Rule(DEDUP_PROMPT,
           ordered_json::parse(R"({"duplicate_groups": [{"group_id": 1, "primary_issue_index": 2,
          "duplicate_issue_indices": [0]}], "unique_issues": [1]})")),
      Rule(SUMMARY_PROMPT, {{"total_issues", 10},
                            {"critical_issues", 3},
                            {"high_priority_issues", 2},
                            {"medium_priority_issues", 1},
                            {"low_priority_issues", 0}}),
      Rule(REVIEW_PROMPT,
           {{"confidence_score", 9}, {"is_real_bug", true}, {"recommendation", "approve"}}),
  });
  testing::TempDir dir;
  // Holds a null and a fractional number, so the check below shows the phase adds
  // static_checks_time and leaves every other field as it was.
  ordered_json meta = {
      {"app_name", "Shop"}, {"label", "HOME"}, {"run_id", nullptr}, {"created", 1.5}};
  WriteJsonFile(dir.path() / "meta.json", meta);
  RecordingLog log;
  RunExec(fake, CapturedPage(), dir.path(), &log);

  ordered_json summary = Files(dir.path(), "check_summary.json");
  EXPECT_EQ(Strings(summary["page_types_detected"]),
            (std::vector<std::string>{"form", "bot detection"}));
  auto performed = Strings(summary["checks_performed"]);
  ASSERT_EQ(performed.size(), 13u);  // 12 basic audits and the form audit
  EXPECT_EQ(performed.back(), "Form Audit");
  // Thirteen issues, one per audit, of which two are kept; 13 - 2 = 11 are counted as removed.
  EXPECT_EQ(summary["total_issues_found"], 13);
  EXPECT_EQ(summary["deduplicated_issues_found"], 2);
  EXPECT_EQ(summary["duplicates_removed"], 11);
  EXPECT_EQ(summary["duplicate_groups"], 1);

  ordered_json all = Files(dir.path(), "all_issues.json");
  ASSERT_EQ(all.size(), 13u);
  // Each audit stamps its own tester name and image on its issues, so the first issue and the
  // console issue differ.
  EXPECT_EQ(all[0]["tester"], "Alejandro");
  EXPECT_EQ(all[0]["image_url"], "images/alejandro.jpg");
  EXPECT_EQ(all[1]["tester"], "Console Log Tester");
  EXPECT_EQ(all[1]["image_url"], "images/aisha.jpg");
  ordered_json kept = Files(dir.path(), "deduplicated_issues.json");
  ASSERT_EQ(kept.size(), 2u);
  // The unique issue 1 comes first in the merged list, then the group's primary, issue 2.
  EXPECT_EQ(kept[0], all[1]);
  EXPECT_EQ(kept[1]["audit"], all[2]["audit"]);
  EXPECT_EQ(Files(dir.path(), "dupe_issues.json").size(), 1u);
  EXPECT_EQ(Files(dir.path(), "executive_summary.json")["total_issues"], 6);

  ordered_json reviewed = Files(dir.path(), "issues_reviewed.json");
  // The review scored each kept issue 9, equal to the default threshold of 9, so a score equal to
  // the threshold passes.
  EXPECT_EQ(reviewed["review_metadata"]["issues_passed"], 2);
  EXPECT_EQ(reviewed["passed_issues"][0]["issue"]["bug_confidence"], 9);

  ordered_json stamped = Files(dir.path(), "meta.json");
  ASSERT_TRUE(stamped.contains("static_checks_time"));
  // A value above 1e9 is a Unix time in seconds rather than a short elapsed duration.
  EXPECT_GT(stamped["static_checks_time"].get<double>(), 1e9);
  stamped.erase("static_checks_time");
  EXPECT_EQ(stamped, meta);

  // Detection, most audits and the review carry the full page. The console and network audits
  // carry no image, and the mobile audit carries the small one. The merge and the summary carry
  // the viewport.
  int detections = 0, audits = 0, dedups = 0, summaries = 0, reviews = 0;
  for (const auto& request : fake.Requests()) {
    auto widths = ImageWidths(request);
    if (PromptHas(request, DETECTION_PROMPT)) {
      ++detections;
      EXPECT_EQ(widths, std::vector<int>{FULL});
    } else if (PromptHas(request, AUDIT_PROMPT)) {
      ++audits;
      if (PromptHas(request, "CONSOLE LOGS TO ANALYZE:") ||
          PromptHas(request, "NETWORK TRAFFIC LOGS TO ANALYZE:")) {
        EXPECT_TRUE(widths.empty());
      } else if (PromptHas(request, "mobile UX and responsive-design expert")) {
        EXPECT_EQ(widths, std::vector<int>{SMALL});
      } else {
        EXPECT_EQ(widths, std::vector<int>{FULL})
            << request["prompt"].get<std::string>().substr(0, 80);
      }
    } else if (PromptHas(request, DEDUP_PROMPT)) {
      ++dedups;
      EXPECT_EQ(widths, std::vector<int>{VIEWPORT});
    } else if (PromptHas(request, SUMMARY_PROMPT)) {
      ++summaries;
      EXPECT_EQ(widths, std::vector<int>{VIEWPORT});
    } else if (PromptHas(request, REVIEW_PROMPT)) {
      ++reviews;
      EXPECT_EQ(widths, std::vector<int>{FULL});
    }
  }
  // One detection, thirteen audits, one merge and one summary, plus one review request for each of
  // the two kept issues.
  EXPECT_EQ(std::vector<int>({detections, audits, dedups, summaries, reviews}),
            std::vector<int>({1, 13, 1, 1, 2}));
  EXPECT_TRUE(log.Wrote("Static checks complete."));
  EXPECT_TRUE(log.Wrote("[corwin] Page types detected: form, bot detection"));
}

TEST(StaticChecksTest, WithoutIssuesNoMergeOrSummaryRequestAndNullReview) {
  testing::FakeAiClient fake({Rule(AUDIT_PROMPT, ordered_json::array())});
  testing::TempDir dir;
  PageData page = CapturedPage();
  // With the full-page screenshot gone, requests that would carry it get the viewport instead, as
  // the loop below checks.
  page.full_screenshot.reset();
  RecordingLog log;
  RunExec(fake, page, dir.path(), &log);
  // Every audit answered an empty array, so all three issue lists are empty and only detection and
  // audit requests were sent.
  EXPECT_EQ(Files(dir.path(), "all_issues.json"), ordered_json::array());
  EXPECT_EQ(Files(dir.path(), "deduplicated_issues.json"), ordered_json::array());
  EXPECT_EQ(Files(dir.path(), "dupe_issues.json"), ordered_json::array());
  EXPECT_EQ(Files(dir.path(), "executive_summary.json")["overall_assessment"],
            "No issues found on this page.");
  EXPECT_TRUE(Files(dir.path(), "issues_reviewed.json").is_null());
  // No meta.json existed before the run, and the phase stamps the time only into an existing one.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "meta.json"));
  for (const auto& request : fake.Requests()) {
    EXPECT_TRUE(PromptHas(request, DETECTION_PROMPT) || PromptHas(request, AUDIT_PROMPT));
    if (!PromptHas(request, "CONSOLE LOGS") && !PromptHas(request, "NETWORK TRAFFIC LOGS") &&
        !PromptHas(request, "mobile UX")) {
      EXPECT_EQ(ImageWidths(request), std::vector<int>{VIEWPORT});  // no full page: the viewport
    }
  }
  EXPECT_TRUE(log.Wrote("[corwin] \nNo issues found across all audits!"));
}

TEST(StaticChecksTest, NothingPassingReviewWritesNull) {
  // Every audit returns one object and the merge keeps indices 0 and 1. The review scores 3, below
  // the threshold of 9, so nothing passes and issues_reviewed.json holds null.
  testing::FakeAiClient fake({
      Rule(AUDIT_PROMPT, {{"bug_title", "Doubtful"}}),
      Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}}),
      Rule(REVIEW_PROMPT, {{"confidence_score", 3}}),
  });
  testing::TempDir dir;
  RecordingLog log;
  RunExec(fake, CapturedPage(), dir.path(), &log);
  EXPECT_EQ(Files(dir.path(), "deduplicated_issues.json").size(), 2u);
  EXPECT_TRUE(Files(dir.path(), "issues_reviewed.json").is_null());
  EXPECT_TRUE(log.Wrote("[corwin] \nNo issues passed the confidence threshold of 9/10"));
}

// The capture's rule results become issues beside the AI's, which neither
// the merge nor the review sees; a run without results (an older capture)
// or with the checks turned off has none, and none is left from before.
TEST(StaticChecksTest, RuleResultsBecomeRuleIssuesThatSkipMergeAndReview) {
  const std::string rule_title = "Form elements must have labels";
  testing::FakeAiClient fake({
      Rule(AUDIT_PROMPT, {{"bug_title", "Low contrast"}, {"bug_priority", 6}}),
      Rule(DEDUP_PROMPT, {{"unique_issues", {0}}}),
      Rule(REVIEW_PROMPT, {{"confidence_score", 10}}),
  });
  testing::TempDir dir;
  // One violation in the axe-core results shape with a single node, placed in the run folder where
  // the phase looks for capture results.
  const ordered_json label = {{"id", "label"},
                              {"impact", "critical"},
                              {"tags", {"wcag2a", "wcag412"}},
                              {"help", rule_title},
                              {"nodes", {{{"target", {"#q"}}, {"html", "<input id=\"q\">"}}}}};
  WriteJsonFile(dir.path() / AXE_RESULTS_FILE, {{"testEngine", {{"version", "4.14.1"}}},
                                                {"violations", ordered_json::array({label})}});
  RecordingLog log;
  RunExec(fake, CapturedPage(), dir.path(), &log);

  // The rule issue takes its url and app name from the captured page.
  const ordered_json rule_issues = Files(dir.path(), RULE_ISSUES_FILE);
  ASSERT_EQ(rule_issues.size(), 1u);
  EXPECT_EQ(rule_issues[0]["rule_id"], "label");
  EXPECT_EQ(rule_issues[0]["url"], "http://127.0.0.1:9/shop");
  EXPECT_EQ(rule_issues[0]["app"], "Shop");
  EXPECT_TRUE(log.Wrote("Accessibility rule issues: 1."));
  // The rule's help text appears in neither the raw nor the merged AI issue list.
  for (const auto& file : {"all_issues.json", "deduplicated_issues.json"}) {
    EXPECT_THAT(Files(dir.path(), file).dump(), ::testing::Not(::testing::HasSubstr(rule_title)));
  }
  // Only the one AI issue reached the review; the rule issue did not.
  EXPECT_EQ(Files(dir.path(), "issues_reviewed.json")["passed_issues"].size(), 1u);
  for (const auto& request : fake.Requests()) {
    EXPECT_FALSE(PromptHas(request, rule_title)) << "no prompt sees the rule issues";
  }

  // Three more runs on the same folder: with rule checks off, with them on again, then with the
  // axe results deleted. The rule issues file exists only after the run that had both the checks
  // on and the results present.
  RunToCompletion(
      RunStaticChecks(CapturedPage(), dir.path(),
                      {.report_threshold = 9, .rule_checks = false, .ai = fake.Context()}, &log));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / RULE_ISSUES_FILE));
  RunExec(fake, CapturedPage(), dir.path(), &log);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / RULE_ISSUES_FILE));
  std::filesystem::remove(dir.path() / AXE_RESULTS_FILE);
  RunExec(fake, CapturedPage(), dir.path(), &log);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / RULE_ISSUES_FILE));
}

TEST(IssueCheckerTest, ResultsFollowLaunchOrderWhateverTheCompletionOrder) {
  // The first audits launched answer last; the gaps between answer delays
  // are well above the staggered start pauses, so a loaded machine keeps
  // the completion order.
  const std::vector<std::pair<const char*, const char*>> audits = {
      {"accessibility expert trained on WCAG 2.2", "Accessibility Audit"},
      {"professional editor and content auditor", "Content Audit"},
      {"GDPR compliance auditor", "GDPR Audit"},
      {"typical defects of AI-generated code", "GenAI Audit"},
      {"mobile UX and responsive-design expert", "Mobile Audit"},
      {"web security auditor who knows the OWASP", "OWASP Audit"},
  };
  // Low confidence adds no page-type audit, so only the listed audits and the console and network
  // audits run.
  std::vector<ordered_json> rules = {Rule(DETECTION_PROMPT, {{"confidence", "low"}})};
  for (std::size_t i = 0; i < audits.size(); ++i) {
    // Answer delays fall from 4000 to 1000 in steps of 600, so the first audit in the list
    // finishes last.
    rules.push_back(Rule(audits[i].first,
                         {{"bug_title", std::string(audits[i].second) + " finding"}},
                         static_cast<int>(4000 - 600 * i)));
  }
  // Catches the remaining audits, the console and network ones, which answer empty arrays.
  rules.push_back(Rule(AUDIT_PROMPT, ordered_json::array()));
  rules.push_back(Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1, 2, 3, 4, 5}}}));
  testing::FakeAiClient fake(rules);
  std::map<std::string, bool> only;
  // Turning these four off leaves eight audits, the eight listed in checks_performed below.
  for (const char* check : {"privacy", "security", "ui", "wcag"}) only[check] = false;
  RecordingLog log;
  IssueChecker checker(fake.Context(), &log, std::nullopt, 3, 100, Flags(only));
  CheckResult result = RunToCompletion(checker.CheckIssues(CapturedPage()));

  std::vector<std::string> titles;
  for (const auto& issue : result.all_issues) titles.push_back(ToJson(issue)["bug_title"]);
  std::vector<std::string> expected;
  for (const auto& [fragment, audit] : audits) expected.push_back(std::string(audit) + " finding");
  // Console and network audits sit between; they answered [].
  EXPECT_EQ(titles, expected);
  // checks_performed follows launch order, not completion order.
  EXPECT_EQ(Strings(ToJson(result.check_summary)["checks_performed"]),
            (std::vector<std::string>{"Accessibility Audit", "Console Log Audit", "Content Audit",
                                      "GDPR Audit", "GenAI Audit", "Mobile Audit",
                                      "Network Traffic Audit", "OWASP Audit"}));
  // Progress lines are numbered in completion order: the fast console audit first.
  auto first = std::find_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    // Progress numbers count completions, so the accessibility audit, launched first with the
    // longest delay, is numbered 8 of 8.
    return line.starts_with("[corwin] 1 / 8 - ");
  });
  ASSERT_NE(first, log.lines.end());
  EXPECT_NE(*first, "[corwin] 1 / 8 - Accessibility Audit complete.");
  EXPECT_TRUE(log.Wrote("[corwin] 8 / 8 - Accessibility Audit complete."));
  EXPECT_TRUE(log.Wrote("[corwin]   Disabled audits: privacy, security, ui, wcag"));
}

TEST(IssueCheckerTest, FailedShardsAreListedWithoutIssues) {
  // Detection receives a non-object and the UI audit receives a raw rule with no usable answer.
  // Both count as failures, yet the UI audit still appears in checks_performed with no issues.
  testing::FakeAiClient fake({
      Rule(DETECTION_PROMPT, "not an object"),
      {{"match", "UI quality auditor"}, {"garbage", true}},
      Rule(AUDIT_PROMPT, ordered_json::array()),
  });
  std::map<std::string, bool> two;
  // Turns on only ui and content out of every known check. The rest are logged as disabled in the
  // map's sorted key order.
  for (const auto& check : Flags().AllSet()) two[check] = check == "ui" || check == "content";
  RecordingLog log;
  IssueChecker checker(fake.Context(), &log, std::nullopt, 3, 100, Flags(two));
  CheckResult result = RunToCompletion(checker.CheckIssues(CapturedPage()));
  EXPECT_TRUE(result.all_issues.empty());
  EXPECT_EQ(Strings(ToJson(result.check_summary)["checks_performed"]),
            (std::vector<std::string>{"Content Audit", "UI Audit"}));
  EXPECT_EQ(ToJson(result.check_summary)["failed_audits"], 1);
  EXPECT_TRUE(log.Wrote("[corwin] Page type detection failed."));
  // Which number the failure gets depends on which of the two audits finished first, so either 1
  // or 2 is accepted.
  EXPECT_THAT(log.lines,
              ::testing::Contains(::testing::MatchesRegex("\\[corwin\\] [12] / 2 - FAILED\\.")));
  EXPECT_TRUE(log.Wrote(
      "[corwin]   Disabled audits: accessibility, console-logs, element-accessibility, "
      "element-privacy, element-security, gdpr, genai, mobile, network-traffic, owasp, privacy, "
      "security, wcag"));
}

TEST(IssueCheckerTest, PageWithoutScreenshotsRaises) {
  testing::FakeAiClient fake({});
  // A null log is accepted.
  IssueChecker checker(fake.Context(), nullptr, std::nullopt);
  try {
    // An empty imgB64 counts as having no screenshot: CheckIssues throws before any request is
    // sent.
    RunToCompletion(
        checker.CheckIssues(testing::PageDataOf({{"url", "http://127.0.0.1:9/"}, {"imgB64", ""}})));
    FAIL() << "no error";
  } catch (const std::exception& failure) {
    EXPECT_STREQ(failure.what(), "Static checks require a screenshot; not provided.  Exiting ...");
  }
  EXPECT_TRUE(fake.Requests().empty());
}

TEST(IssueCheckerTest, ElementGroupsAreAuditedPerGroup) {
  testing::FakeAiClient fake({Rule(AUDIT_PROMPT, ordered_json::array())});
  PageData page = CapturedPage();
  std::vector<ordered_json> elems;
  // Forty-five distinct elements, so the element prompts show which ones were included.
  for (int i = 0; i < 45; ++i) elems.push_back("<input id=\"f" + std::to_string(i) + "\">");
  page.elems = elems;
  RecordingLog log;
  IssueChecker checker(fake.Context(), &log, std::nullopt);
  CheckResult result = RunToCompletion(checker.CheckIssues(page));
  // Twelve basic audits plus nine element audits, three for each of the three groups.
  EXPECT_EQ(ToJson(result.check_summary)["checks_performed"].size(), 12u + 9u);
  EXPECT_TRUE(log.Wrote("[corwin]   Processing 3 groups of elements (max: 3)"));
  EXPECT_TRUE(log.Wrote("[corwin]   Top-level audits: 15"));
  int element_requests = 0;
  for (const auto& request : fake.Requests()) {
    if (!PromptHas(request, "ELEMENTS TO ANALYZE:")) continue;
    ++element_requests;
    // No element from f30 onward reaches a prompt, so the three groups cover at most the first
    // thirty elements. The escaped quote marks the end of the id inside the JSON-encoded prompt.
    EXPECT_FALSE(PromptHas(request, "f30\\\""));
  }
  // Three groups times three element audits.
  EXPECT_EQ(element_requests, 9);
}

}  // namespace
}  // namespace vantrel
