/*
 * Builds the site report from a SiteSummary in two shapes. SiteReportRecord makes the report.json
 * record from page records and finding records. SiteReportValues flattens the same summary into
 * display strings, sort keys and boolean section flags for the HTML template. The
 * anonymous-namespace helpers each turn one page or one finding into either a record (PageRecord,
 * FindingRecord) or a template view (PageRow, FindingView). RenderSiteReport writes report.json,
 * then the page, and returns the page's file address.
 */
#include "site/site_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audit/executive_summary.h"
#include "records/issue_view.h"
#include "report/report_view.h"
#include "support/file_url.h"
#include "support/html_render.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

ordered_json CountsJson(const PriorityCounts& counts) {
  return {{"critical", counts.critical},
          {"high", counts.high},
          {"medium", counts.medium},
          {"low", counts.low}};
}

// "critical", "high", "medium" or "low", in the bands of the issue counts.
std::string BandOf(double priority) {
  // Tallies a single priority with PriorityCounts::Add, so the band edges are exactly the ones the
  // issue counts use; the one counter that became nonzero names the band.
  PriorityCounts one;
  one.Add(priority);
  if (one.critical > 0) return "critical";
  if (one.high > 0) return "high";
  if (one.medium > 0) return "medium";
  return "low";
}

// Rounds a page's weight to whole pages with halves away from zero: 2.5 gives 3, and 2.4 gives 2.
long long RepresentedPages(double stands_for) { return std::llround(stands_for); }

// A text the template shows in a section of its own: null (no section) when empty.
ordered_json SectionText(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// Takes the state's name from its JSON form, so the report shows the same text as site.json.
std::string StateName(SitePageState state) { return ToJson(state).get<std::string>(); }

ordered_json PagesJson(const std::vector<FindingPage>& pages) {
  ordered_json list = ordered_json::array();
  for (const FindingPage& page : pages) list.push_back({{"label", page.label}, {"url", page.url}});
  return list;
}

ordered_json PageRecord(const SitePageSummary& page) {
  ordered_json json = ordered_json::object();
  json["url"] = page.entry.page.url;
  json["route"] = page.entry.page.route;
  json["label"] = page.entry.label;
  json["state"] = StateName(page.entry.state);
  // The key is left out when there is no failure, rather than written as null.
  if (page.entry.failure) json["failure"] = *page.entry.failure;
  json["stands_for"] = RepresentedPages(page.stands_for);
  json["grade"] = page.grade ? ordered_json(*page.grade) : ordered_json(nullptr);
  // Only the reviewed issues are split by priority; the rule findings on the next line are given
  // only as a count.
  json["issues"] = CountsJson(CountByPriority(page.reviewed_issues));
  json["rule_findings"] = page.rule_issues.size();
  // Anything that did not pass counts as failed: errors and tests without a result are added to
  // the failures.
  json["tests"] = {{"passed", page.tests.passed},
                   {"failed", page.tests.failed + page.tests.errors + page.tests.without_result}};
  json["load_time"] = page.load_time;
  json["report"] = page.report ? ordered_json(*page.report) : ordered_json(nullptr);
  return json;
}

ordered_json FindingRecord(const SiteFinding& finding) {
  const IssueView view(finding.issue);
  ordered_json json = ordered_json::object();
  json["title"] = view.Text(IssueField::kTitle, "Untitled issue");
  json["priority"] = view.Number(IssueField::kPriority);
  json["rule_based"] = finding.rule_based;
  json["pages"] = PagesJson(finding.pages);
  // The whole issue object is kept alongside the title and priority taken from it.
  json["issue"] = finding.issue;
  return json;
}

std::string Seconds(const ordered_json& load_time) {
  // A load time that is missing or not a number shows as an empty cell.
  if (!load_time.is_number()) return "";
  char text[32];
  // For example, 1.2345 is shown as "1.23 s".
  std::snprintf(text, sizeof text, "%.2f s", load_time.get<double>());
  return text;
}

// The link to a page's own report, null when it has none.
ordered_json ReportLink(const SitePageSummary& page) {
  // The stored path is relative to the site folder (ReadPage sets it to
  // pages/<label>/report.html), and it is passed through RelativeUrl before being linked.
  return page.report ? ordered_json(RelativeUrl(*page.report)) : ordered_json(nullptr);
}

ordered_json PageRow(const SitePageSummary& page) {
  const PriorityCounts issues = CountByPriority(page.reviewed_issues);
  const long long represented = RepresentedPages(page.stands_for);
  const int failed_tests = page.tests.failed + page.tests.errors + page.tests.without_result;
  ordered_json row = ordered_json::object();
  row["url"] = page.entry.page.url;
  row["label"] = page.entry.label;
  row["route"] = page.entry.page.route;
  row["stands_for"] = std::to_string(represented);
  row["state"] = StateName(page.entry.state);
  // The per-state booleans let the template style a row without comparing state names itself.
  row["failed"] = page.entry.state == SitePageState::kFailed;
  row["pending"] = page.entry.state == SitePageState::kPending;
  // value_or("") gives every row a string here and for the grade, even when the page has no
  // failure or no grade.
  row["failure"] = page.entry.failure.value_or("");
  row["grade"] = page.grade.value_or("");
  row["critical"] = std::to_string(issues.critical);
  row["high"] = std::to_string(issues.high);
  row["medium"] = std::to_string(issues.medium);
  // The issues key below packs the four counts in steps of 1000: 1 critical, 2 high, 0 medium and
  // 5 low give 1002000005.
  row["low"] = std::to_string(issues.low);
  // Sorts by urgency: a critical issue outweighs any number of lesser ones.
  row["issues_key"] = std::to_string(
      ((issues.critical * 1000 + issues.high) * 1000 + issues.medium) * 1000 + issues.low);
  row["rule_findings"] = std::to_string(page.rule_issues.size());
  row["tests_passed"] = std::to_string(page.tests.passed);
  row["tests_failed"] = std::to_string(failed_tests);
  row["load_time"] = Seconds(page.load_time);
  // The unformatted number as JSON text, kept apart from the "1.23 s" display text; it is empty
  // when there is no load time.
  row["load_key"] = page.load_time.is_number() ? page.load_time.dump() : "";
  row["report"] = ReportLink(page);
  row["checked"] = page.entry.state == SitePageState::kDone;
  return row;
}

ordered_json FindingView(const SiteFinding& finding,
                         const std::vector<SitePageSummary>& site_pages) {
  const IssueView view(finding.issue);
  const double priority = view.Number(IssueField::kPriority);
  ordered_json pages = ordered_json::array();
  for (const FindingPage& page : finding.pages) {
    const auto summary =
        std::find_if(site_pages.begin(), site_pages.end(),
                     [&](const SitePageSummary& known) { return known.entry.label == page.label; });
    pages.push_back(
        {{"url", page.url},
         {"report", summary == site_pages.end() ? ordered_json(nullptr) : ReportLink(*summary)}});
  }
  ordered_json elements = ordered_json::array();
  // The issue's "elements" array, or an empty one when it has none. A missing selector or html in
  // an element becomes "".
  for (const ordered_json& element : ValueOr(finding.issue, "elements", ordered_json::array())) {
    elements.push_back({{"selector", FieldText(element, "selector", "")},
                        {"html", FieldText(element, "html", "")}});
  }
  ordered_json card = ordered_json::object();
  card["title"] = view.Text(IssueField::kTitle, "Untitled issue");
  card["band"] = BandOf(priority);
  card["priority"] = view.Text(IssueField::kPriority, "?");
  // A rule-based finding names its rule id. Any other finding names its audit, or "AI audit" when
  // the issue names none.
  card["source"] = finding.rule_based
                       ? "Accessibility rule " + FieldText(finding.issue, "rule_id", "")
                       : view.Text(IssueField::kAudit, "AI audit");
  card["why"] = SectionText(view.Text(IssueField::kWhyABug));
  card["fix"] = SectionText(view.Text(IssueField::kSuggestedFix));
  // An empty help_url, or an empty result from SafeLink, becomes a null section.
  card["help_url"] = SectionText(report::SafeLink(FieldText(finding.issue, "help_url", "")));
  card["page_elements"] =
      SectionText(finding.rule_based ? "" : view.Text(IssueField::kPageElements));
  card["elements"] = std::move(elements);
  card["page_count"] = std::to_string(finding.pages.size());
  // True only when the same finding was seen on two or more pages.
  card["on_many"] = finding.pages.size() > 1;
  card["pages"] = std::move(pages);
  return card;
}

}  // namespace

ordered_json SiteReportRecord(const SiteSummary& site) {
  ordered_json json = ordered_json::object();
  json["version"] = site.run.version;
  json["origin"] = site.run.origin;
  // The shard key is written only when the run is one shard of a pages file.
  if (site.run.shard) json["shard"] = *site.run.shard;
  // The letter is null when no page has a grade; rests_on always explains why.
  json["grade"] = {{"letter", site.grade.letter ? ordered_json(*site.grade.letter) : nullptr},
                   {"rests_on", site.grade.rests_on}};
  json["routes"] = ToJson(site.run.routes);
  ordered_json pages = ordered_json::array();
  for (const SitePageSummary& page : site.pages) pages.push_back(PageRecord(page));
  json["pages"] = std::move(pages);
  ordered_json findings = ordered_json::array();
  for (const SiteFinding& finding : site.findings) findings.push_back(FindingRecord(finding));
  json["findings"] = std::move(findings);
  return json;
}

ordered_json SiteReportValues(const SiteSummary& site) {
  int done = 0, failed = 0, pending = 0;
  ordered_json rows = ordered_json::array();
  ordered_json failures = ordered_json::array();
  for (const SitePageSummary& page : site.pages) {
    // A bool adds as 0 or 1, so each page counts in exactly one of the three state tallies.
    done += page.entry.state == SitePageState::kDone;
    failed += page.entry.state == SitePageState::kFailed;
    pending += page.entry.state == SitePageState::kPending;
    rows.push_back(PageRow(page));
    // Failed pages are also listed on their own, with "no reason recorded" when the failure text
    // is missing.
    if (page.entry.state == SitePageState::kFailed) {
      failures.push_back({{"url", page.entry.page.url},
                          {"failure", page.entry.failure.value_or("no reason recorded")}});
    }
  }
  std::vector<ordered_json> merged_issues;
  ordered_json cards = ordered_json::array();
  for (const SiteFinding& finding : site.findings) {
    merged_issues.push_back(finding.issue);
    cards.push_back(FindingView(finding, site.pages));
  }
  // The site-wide priority counts are taken over the findings, one issue per finding, not summed
  // from the page counts.
  const PriorityCounts counts = CountByPriority(merged_issues);
  ordered_json values = ordered_json::object();
  values["origin"] = site.run.origin;
  values["version"] = site.run.version;
  // An empty shard text gives a null section, so a run that is not a shard shows none.
  values["shard"] = SectionText(site.run.shard.value_or(""));
  // An en dash is shown when no page has a grade; the class on the next line receives an empty
  // letter in that case.
  values["grade"] = site.grade.letter.value_or("–");
  values["grade_class"] = report::GradeLevel(site.grade.letter.value_or(""), counts.critical > 0);
  values["rests_on"] = site.grade.rests_on;
  values["has_critical"] = counts.critical > 0;
  values["counts"] = {{"pages", std::to_string(site.pages.size())},
                      {"done", std::to_string(done)},
                      {"failed", std::to_string(failed)},
                      {"pending", std::to_string(pending)},
                      {"findings", std::to_string(site.findings.size())},
                      {"critical", std::to_string(counts.critical)},
                      {"high", std::to_string(counts.high)},
                      {"medium", std::to_string(counts.medium)},
                      {"low", std::to_string(counts.low)}};
  values["has_pending"] = pending > 0;
  values["pages"] = std::move(rows);
  values["has_failures"] = !failures.empty();
  values["failures"] = std::move(failures);
  values["has_findings"] = !cards.empty();
  values["findings"] = std::move(cards);
  ordered_json routes = ordered_json::array();
  for (const RouteGroup& group : site.run.routes) {
    routes.push_back({{"route", group.route},
                      {"found", std::to_string(group.pages_found)},
                      {"checked", std::to_string(group.pages_checked)}});
  }
  values["has_routes"] = !routes.empty();
  values["routes"] = std::move(routes);
  return values;
}

std::string RenderSiteReport(const SiteSummary& site) {
  const RunFolder folder(site.folder);
  // report.json is written before the HTML is rendered. The returned address uses ShownPath, which
  // makes the path absolute and lexically normal.
  WriteJsonFile(folder.Report(), SiteReportRecord(site));
  RenderTemplate(SITE_REPORT_TEMPLATE, folder.ReportPage(), SiteReportValues(site));
  return "file://" + ShownPath(folder.ReportPage());
}

}  // namespace vantrel
