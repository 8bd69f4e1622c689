// A site run folder read whole: site.json, then each page's folder as the
// one-page run left it (its reviewed and rule issues, summary grade, tests,
// load time and report), the findings merged across pages and the site's
// grade. The site report, the site's CI files and the closing lines all
// read this one record, so they never disagree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/case_tally.h"
#include "audit/executive_summary.h"
#include "records/test_case.h"
#include "site/site_findings.h"
#include "site/site_run.h"
#include "support/json.h"

namespace vantrel {

struct SitePageSummary {
  SiteRunPage entry;
  std::filesystem::path folder;      // the page's run folder
  std::optional<std::string> grade;  // summary.json's letter grade
  double stands_for = 1;             // pages of its route group per checked page
  std::vector<ordered_json> reviewed_issues;
  std::vector<ordered_json> rule_issues;
  std::vector<TestCase> test_cases;  // ai_gen_dynamic_checks.json
  TestTally tests;
  ordered_json load_time;             // seconds, null when not known
  std::optional<std::string> report;  // relative to the site folder, when written
};

struct SiteGrade {
  std::optional<std::string> letter;  // none when no page has a grade
  std::string rests_on;               // one sentence: which pages, weighted how
};

struct SiteSummary {
  std::filesystem::path folder;
  SiteRun run;
  std::vector<SitePageSummary> pages;  // in site.json's order
  std::vector<SiteFinding> findings;
  SiteGrade grade;
};

// A folder or file as the site layer's messages and lines name it: absolute,
// without "." and ".." levels.
std::string ShownPath(const std::filesystem::path& path);

// Whether dir holds a site.json.
bool IsSiteRunFolder(const std::filesystem::path& dir);

// The folder of a page of the run.
std::filesystem::path PageFolder(const std::filesystem::path& site_dir, const SiteRunPage& page);

// Everything above, read from the folder alone, the findings merged by
// shape and then, unless told otherwise, as site_duplicates.json says (an
// unreadable file merges nothing more). A page folder that is missing or
// holds unreadable files counts as one without findings.
struct SiteReading {
  bool ai_merges = true;
};
SiteSummary ReadSiteSummary(const std::filesystem::path& site_dir, SiteReading reading = {});

// The letter of the mean of the page grades on the four-point scale (A 4,
// B 3 ... F 0; + and - move a third), each page weighted by the pages it
// stands for; pages without a grade or that failed do not count.
SiteGrade GradeOfSite(const std::vector<SitePageSummary>& pages);

}  // namespace vantrel
