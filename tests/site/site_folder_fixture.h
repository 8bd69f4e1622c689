// Site run folders for the site layer's tests: site.json beside
// pages/<label>/, each page folder written the way one-page `sc` leaves it
// (the saved page, the reviewed and rule issues, the summary's grade, the
// generated tests with their results, report.json and the page's report).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audit/rule_issues.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/summary.h"
#include "site/site_run.h"
#include "support/json_write.h"
#include "tests/support/recording_log.h"
#include "tests/support/report_fixtures.h"

namespace vantrel::testing {

// An accessibility rule issue as rule_issues.json holds it, with its elements
// as (selector, html) pairs.
inline ordered_json RuleFinding(const std::string& rule_id, int priority,
                                const std::vector<std::pair<std::string, std::string>>& elements) {
  ordered_json listed = ordered_json::array();
  for (const auto& [selector, html] : elements) {
    listed.push_back({{"selector", selector},
                      {"target", {selector}},
                      {"html", html},
                      {"failure_summary", "Fix it"}});
  }
  return {{"bug_title", "Rule " + rule_id},
          {"bug_type", {"Accessibility"}},
          {"bug_confidence", 10},
          {"bug_priority", priority},
          {"bug_reasoning_why_a_bug", "The " + rule_id + " rule fails."},
          {"tester", RULE_TESTER},
          {"audit", RULE_TESTER},
          {"rule_based", true},
          {"rule_id", rule_id},
          {"impact", "serious"},
          {"help", "Help for " + rule_id},
          {"help_url", "https://dequeuniversity.com/rules/axe/4.10/" + rule_id},
          {"elements", listed},
          {"elements_total", elements.size()}};
}

struct FixtureTest {
  std::string id;
  bool passed = true;
};

struct FixturePage {
  std::string label;
  std::string url;
  std::string route;
  SitePageState state = SitePageState::kDone;
  std::optional<std::string> failure;
  std::vector<ordered_json> reviewed;  // the issues that passed review
  std::vector<ordered_json> rules;     // rule_issues.json
  std::optional<std::string> grade;
  std::vector<FixtureTest> tests;
};

// A finished page's folder: everything sc writes that the site layer reads,
// its report rendered by the page report's own renderer.
inline void WritePageFolder(const std::filesystem::path& folder, const FixturePage& page) {
  std::filesystem::create_directories(folder);
  // A navigation capture, so that the page's report has its load time.
  page_data::Save(PageDataOf({{"url", page.url},
                              {"start_time", 1767225600.0},
                              {"final_time", 1767225601.5},
                              {"domcontentloaded_timing", 0.42},
                              {"url_a", page.url},
                              {"url_b", page.url},
                              {"imgB64", PngBase64(320, 200)}}),
                  folder);
  WriteJsonFile(folder / "issues_reviewed.json", ReviewedIssues(page.reviewed));
  WriteJsonFile(folder / RULE_ISSUES_FILE, ordered_json(page.rules));
  if (page.grade) WriteJsonFile(folder / "summary.json", {{"letter_grade", *page.grade}});
  ordered_json generated = ordered_json::array();
  for (const FixtureTest& test : page.tests) {
    generated.push_back({{"test_case_id", test.id}, {"test_case_name", "Test " + test.id}});
    WriteTestFolder(folder, test.id, "Test " + test.id, test.passed, {});
  }
  WriteJsonFile(folder / "ai_gen_dynamic_checks.json", generated);
  const RunFolder run(folder);
  RecordingLog log;
  report::WriteReport(
      report::InputsOf(run, page.label, page_data::Load(folder), ReviewedIssues(page.reviewed), {}),
      summary::Read(run), {.open_in_browser = false}, log);
}

struct FixtureSite {
  std::string origin = "http://127.0.0.1:8080";
  std::string version = "1.0.0";
  std::optional<std::string> shard;
  std::vector<RouteGroup> routes;
  std::vector<FixturePage> pages;
};

// site.json and a folder for each page that got one (a pending page has none).
inline void WriteSiteFolder(const std::filesystem::path& site_dir, const FixtureSite& site) {
  SiteRun run{
      .version = site.version, .origin = site.origin, .shard = site.shard, .routes = site.routes};
  for (const FixturePage& page : site.pages) {
    run.pages.push_back({.page = {.url = page.url, .route = page.route},
                         .label = page.label,
                         .state = page.state,
                         .failure = page.failure});
    const std::filesystem::path folder = site_dir / SITE_PAGES_DIR / page.label;
    if (page.state == SitePageState::kDone) {
      WritePageFolder(folder, page);
    } else if (page.state == SitePageState::kFailed) {
      std::filesystem::create_directories(folder);
    }
  }
  std::filesystem::create_directories(site_dir);
  WriteJsonFile(site_dir / SITE_RUN_FILE, ToJson(run));
}

// The header fault every page of the fixture shop has: a search field
// without a label, its id numbered per page.
inline ordered_json HeaderFault(int page_number) {
  const std::string id = "search-" + std::to_string(page_number);
  return RuleFinding("label", 7,
                     {{"header > form > input#" + id,
                       "<input id=\"" + id + "\" type=\"search\" placeholder=\"Search 12" +
                           std::to_string(page_number) + " items\">"}});
}

// A shop of three checked pages and one that failed: the header fault on
// every checked page, a product gallery fault on one, an AI finding on two
// pages (the same footer) and one of the home page alone.
inline FixtureSite ThreePageShop() {
  const std::string origin = "http://127.0.0.1:8080";
  ordered_json footer = TestIssue("Footer links have low contrast", 8);
  footer["audit"] = "Accessibility Audit";
  footer["possibly_relevant_page_elements"] = "footer a.nav-link";
  ordered_json hero = TestIssue("Hero banner text is cut off", 5);
  hero["audit"] = "Visual Audit";
  return {.origin = origin,
          .routes = {{.route = "/", .pages_found = 1, .pages_checked = 1},
                     {.route = "/products/:id", .pages_found = 40, .pages_checked = 2},
                     {.route = "/broken", .pages_found = 1, .pages_checked = 1}},
          .pages = {
              {.label = "home",
               .url = origin + "/",
               .route = "/",
               .reviewed = {footer, hero},
               .rules = {HeaderFault(1)},
               .grade = "B",
               .tests = {{"t1", true}, {"t2", false}}},
              {.label = "products-1",
               .url = origin + "/products/1",
               .route = "/products/:id",
               .reviewed = {footer},
               .rules = {HeaderFault(2),
                         RuleFinding("image-alt", 9, {{"img.gallery", "<img class=\"gallery\">"}})},
               .grade = "C",
               .tests = {{"t1", true}}},
              {.label = "products-2",
               .url = origin + "/products/2",
               .route = "/products/:id",
               .rules = {HeaderFault(3)},
               .grade = "A"},
              {.label = "broken",
               .url = origin + "/broken",
               .route = "/broken",
               .state = SitePageState::kFailed,
               .failure = "HTTP 500 Internal Server Error"}}};
}

}  // namespace vantrel::testing
