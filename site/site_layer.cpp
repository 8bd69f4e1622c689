/*
 * Derives the site-level outputs from a site run folder: the HTML report, CI result files, gate
 * verdicts and closing summary lines. Every public function starts from ReadSiteSummary, so each
 * sees the pages and merged findings as stored in the folder. The helpers turn that summary into
 * JUnit suites (one per page), SARIF findings (one per merged finding with all its page URLs) and
 * the inputs of the priority, test-failure and drift gates.
 */
#include "site/site_layer.h"

#include <iostream>

#include "agent/replay_drift.h"
#include "audit/executive_summary.h"
#include "export/executed_tests.h"
#include "export/gates.h"
#include "export/junit_report.h"
#include "export/result_file.h"
#include "export/sarif_report.h"
#include "site/site_report.h"
#include "site/site_summary.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Why a page has no results to show CI; none for a finished page.
std::optional<std::string> PageFailure(const SiteRunPage& page) {
  // Only finished pages yield no failure. A failed page without a recorded reason and a page still
  // pending each get a fixed explanation, which the JUnit suite carries.
  switch (page.state) {
    case SitePageState::kDone:
      return std::nullopt;
    case SitePageState::kFailed:
      return page.failure.value_or("The page could not be checked.");
    case SitePageState::kPending:
      return "The run ended before this page was checked.";
  }
  // Reached only for a state value outside the listed ones.
  return std::nullopt;
}

std::vector<JUnitSuite> PageSuites(const SiteSummary& site) {
  std::vector<JUnitSuite> suites;
  for (const SitePageSummary& page : site.pages) {
    suites.push_back({.name = page.entry.page.url,
                      .classname = "vantrel.sc",
                      .run_dir = page.folder,
                      .test_cases = page.test_cases,
                      .page_failure = PageFailure(page.entry)});
  }
  return suites;
}

std::vector<SarifFinding> SarifFindings(const SiteSummary& site) {
  std::vector<SarifFinding> findings;
  for (const SiteFinding& finding : site.findings) {
    std::vector<std::string> urls;
    for (const FindingPage& page : finding.pages) urls.push_back(page.url);
    // One SARIF result per merged finding, its URL list holding each page in the finding's page
    // order.
    findings.push_back({finding.issue, std::move(urls)});
  }
  return findings;
}

std::vector<ExecutedTest> SiteTests(const SiteSummary& site) {
  std::vector<ExecutedTest> tests;
  for (const SitePageSummary& page : site.pages) {
    for (ExecutedTest& test : ReadExecutedTests(page.folder, page.test_cases)) {
      tests.push_back(std::move(test));
    }
  }
  return tests;
}

std::vector<std::string> SiteGates(const CiResultsOptions& settings, const SiteSummary& site) {
  std::vector<std::string> failed;
  if (settings.fail_on_priority) {
    // Merged findings are split back by origin so the priority gate gets the reviewed and rule
    // issues separately, each finding counted once however many pages it spans.
    std::vector<ordered_json> reviewed, rules;
    for (const SiteFinding& finding : site.findings) {
      (finding.rule_based ? rules : reviewed).push_back(finding.issue);
    }
    if (auto why = PriorityGate(reviewed, *settings.fail_on_priority, rules))
      failed.push_back(*why);
  }
  // Executed tests are read from every page folder only when a gate needs them.
  if (!settings.fail_on_test_failure && !settings.fail_on_drift) return failed;
  const std::vector<ExecutedTest> tests = SiteTests(site);
  if (settings.fail_on_test_failure) {
    if (auto why = TestFailureGate(tests)) failed.push_back(*why);
  }
  if (settings.fail_on_drift) {
    std::vector<fs::path> folders;
    for (const ExecutedTest& test : tests) {
      // Tests without a folder add nothing to the drift total.
      if (test.folder) folders.push_back(*test.folder);
    }
    if (auto why = DriftGate(TotalDrift(folders).healed_steps)) failed.push_back(*why);
  }
  return failed;
}

}  // namespace

std::string WriteSiteReport(const fs::path& site_dir) {
  return RenderSiteReport(ReadSiteSummary(site_dir));
}

std::vector<std::string> DeliverSiteCiResults(const CiResultsOptions& settings,
                                              const fs::path& site_dir) {
  const SiteSummary site = ReadSiteSummary(site_dir);
  if (settings.junit_file) {
    WriteJUnitReport(*settings.junit_file, PageSuites(site));
    std::cout << "JUnit results: " << ShownPath(*settings.junit_file) << std::endl;
  }
  if (settings.sarif_file) {
    WriteResultFile(*settings.sarif_file, ToFileJson(SarifLog(SarifFindings(site))), "SARIF");
    std::cout << "SARIF results: " << ShownPath(*settings.sarif_file) << std::endl;
  }
  return SiteGates(settings, site);
}

void PublishSiteCiResults(const CiResultsOptions& settings, const fs::path& site_dir,
                          UsageLedger& ledger) {
  // The failed gates are recorded in the ledger before GateFailure is thrown, so the record
  // survives the exception.
  std::vector<std::string> failed = DeliverSiteCiResults(settings, site_dir);
  if (failed.empty()) return;
  ledger.RecordFailedGates(failed);
  throw GateFailure(failed);
}

std::vector<std::string> SiteSummaryLines(const fs::path& site_dir) {
  const SiteSummary site = ReadSiteSummary(site_dir);
  int done = 0, failed = 0;
  TestTally tests;
  std::vector<std::string> failures;
  for (const SitePageSummary& page : site.pages) {
    // Tests are summed across every page whatever its state. A page counts as done or failed by
    // its state, and the remainder becomes not checked.
    done += page.entry.state == SitePageState::kDone;
    tests.passed += page.tests.passed;
    tests.passed_without_action += page.tests.passed_without_action;
    tests.failed += page.tests.failed;
    tests.errors += page.tests.errors;
    tests.without_result += page.tests.without_result;
    if (page.entry.state != SitePageState::kFailed) continue;
    ++failed;
    failures.push_back("Failed page: " + page.entry.page.url + " (" + SITE_PAGES_DIR + "/" +
                       page.entry.label +
                       "): " + page.entry.failure.value_or("no reason recorded"));
  }
  // Example: 11 pages with 8 done and 1 failed give 2 not checked. That part is left out of the
  // line when it is 0.
  const int not_checked = static_cast<int>(site.pages.size()) - done - failed;
  std::vector<ordered_json> issues;
  for (const SiteFinding& finding : site.findings) issues.push_back(finding.issue);
  // Counts are over merged findings, so an issue found on five pages counts once.
  const PriorityCounts counts = CountByPriority(issues);
  std::vector<std::string> lines = {
      "Pages: " + std::to_string(done) + " done, " + std::to_string(failed) + " failed" +
          (not_checked > 0 ? ", " + std::to_string(not_checked) + " not checked" : "") + " (of " +
          std::to_string(site.pages.size()) + (site.run.shard ? ", shard " + *site.run.shard : "") +
          ")",
      "Site findings: " + std::to_string(site.findings.size()) + " (critical " +
          std::to_string(counts.critical) + ", high " + std::to_string(counts.high) + ", medium " +
          std::to_string(counts.medium) + ", low " + std::to_string(counts.low) + ")",
      TestsText(tests)};
  if (site.grade.letter) lines.push_back("Grade: " + *site.grade.letter);
  lines.insert(lines.end(), failures.begin(), failures.end());
  return lines;
}

}  // namespace vantrel
