/*
 * Reads a site run folder back into a SiteSummary. ReadSiteSummary reads site.json, then reads
 * each page's folder in site.json order for its grade, issues, tests, load time and report path.
 * It then merges the findings across pages, optionally applies the merges from the duplicates
 * file, and grades the site from the pages. A page file that cannot be read gives empty values, so
 * one broken page folder does not stop the summary; site.json itself must read.
 */
#include "site/site_summary.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "audit/rule_issues.h"
#include "report/report_record.h"
#include "report/summary.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The letters from D- (2 thirds of a point) to A (12).
constexpr const char* LETTERS[] = {"D-", "D", "D+", "C-", "C", "C+", "B-", "B", "B+", "A-", "A"};

// A letter grade in thirds of a point: F 0, D- 2, D 3 ... A 12, A+ 13;
// nothing for another text.
std::optional<int> GradeThirds(const std::string& grade) {
  // Only one or two characters are accepted, and the letter may be either case: "b+" gives 10,
  // "A+" gives 13, and "E" or "F+" give nothing.
  if (grade.empty() || grade.size() > 2) return std::nullopt;
  static const std::map<char, int> BASE = {{'A', 12}, {'B', 9}, {'C', 6}, {'D', 3}, {'F', 0}};
  const auto base =
      BASE.find(static_cast<char>(std::toupper(static_cast<unsigned char>(grade[0]))));
  if (base == BASE.end()) return std::nullopt;
  if (grade.size() == 1) return base->second;
  // F takes no sign, so "F-" and "F+" are not grades.
  if (base->second == 0) return std::nullopt;
  if (grade[1] == '+') return base->second + 1;
  if (grade[1] == '-') return base->second - 1;
  return std::nullopt;
}

std::string Letter(double thirds) {
  // For example, 10.5 rounds to 11, which gives LETTERS[9], "A-". Values below 2 give "F", and
  // values above 12 are clamped to "A".
  const long rounded = std::lround(thirds);
  if (rounded < 2) return "F";
  return LETTERS[std::min(rounded, 12L) - 2];
}

std::vector<ordered_json> ReadablePassedIssues(const fs::path& folder) {
  // A missing reviewed-issues file and an unreadable one both give no issues.
  try {
    const std::optional<ordered_json> reviewed = report::ReadReviewedIssues(folder);
    return reviewed ? report::PassedIssues(*reviewed) : std::vector<ordered_json>();
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<ordered_json> ReadableRuleIssues(const fs::path& folder) {
  try {
    return ReadRuleIssues(folder);
  } catch (const std::exception&) {
    return {};
  }
}

std::vector<FindingMerge> ReadableMerges(const fs::path& site_dir) {
  // A missing duplicates file gives no merges, and so does one that fails to parse.
  const ordered_json file = ReadJsonFileOrNull(site_dir / SITE_DUPLICATES_FILE);
  if (file.is_null()) return {};
  try {
    std::vector<FindingMerge> merges;
    FromJson(file, merges, JsonPath(SITE_DUPLICATES_FILE));
    return merges;
  } catch (const std::exception&) {
    return {};
  }
}

// A page stands for found ÷ checked pages of its route, at least 1: 40 found and 4 checked give
// 10. An unknown route, or a group with none checked, gives 1.
double StandsFor(const SiteRun& run, const std::string& route) {
  for (const RouteGroup& group : run.routes) {
    if (group.route == route && group.pages_checked > 0) {
      return std::max(
          1.0, static_cast<double>(group.pages_found) / static_cast<double>(group.pages_checked));
    }
  }
  return 1;
}

SitePageSummary ReadPage(const fs::path& site_dir, const SiteRun& run, const SiteRunPage& entry) {
  SitePageSummary page{.entry = entry, .folder = PageFolder(site_dir, entry)};
  page.stands_for = StandsFor(run, entry.page.route);
  const RunFolder folder(page.folder);
  std::error_code error;
  // Without a folder (for example a page not yet started), the page keeps only its entry, folder
  // and weight.
  if (!fs::is_directory(page.folder, error)) return page;
  page.grade = summary::Read(folder).LetterGrade();
  page.reviewed_issues = ReadablePassedIssues(page.folder);
  page.rule_issues = ReadableRuleIssues(page.folder);
  page.test_cases = TestCasesReadBack(ReadJsonFileOrNull(folder.GeneratedTests()));
  page.tests = TallyTestResults(page.folder, page.test_cases);
  const ordered_json record = ReadJsonFileOrNull(folder.Report());
  if (record.is_object()) {
    // The load time is read from report.json's page_data_per_page.load_time and kept only when it
    // is a number.
    const ordered_json& load_time = Member(Member(record, "page_data_per_page"), "load_time");
    if (load_time.is_number()) page.load_time = load_time;
  }
  if (fs::is_regular_file(folder.ReportPage(), error)) {
    // Stored relative to the site folder with forward slashes, which is the form the site report
    // links to.
    page.report = (fs::path(SITE_PAGES_DIR) / entry.label / REPORT_PAGE_FILE).generic_string();
  }
  return page;
}

}  // namespace

std::string ShownPath(const fs::path& path) {
  // Normalisation here is lexical only; symbolic links are not resolved.
  return fs::absolute(path).lexically_normal().string();
}

bool IsSiteRunFolder(const fs::path& dir) {
  std::error_code error;
  return fs::is_regular_file(dir / SITE_RUN_FILE, error);
}

fs::path PageFolder(const fs::path& site_dir, const SiteRunPage& page) {
  return site_dir / SITE_PAGES_DIR / page.label;
}

SiteSummary ReadSiteSummary(const fs::path& site_dir, SiteReading reading) {
  SiteSummary site{.folder = site_dir, .run = ReadSiteRun(site_dir)};
  std::vector<PageFindings> findings;
  for (const SiteRunPage& entry : site.run.pages) {
    site.pages.push_back(ReadPage(site_dir, site.run, entry));
    // The reference is taken right after push_back and used before the next push, while it is
    // still valid.
    const SitePageSummary& page = site.pages.back();
    findings.push_back({.label = entry.label,
                        .url = entry.page.url,
                        .reviewed_issues = page.reviewed_issues,
                        .rule_issues = page.rule_issues});
  }
  site.findings = MergedFindings(findings);
  // Merges are applied after the cross-page merging, and only when the reading asks for AI merges.
  if (reading.ai_merges) ApplyFindingMerges(site.findings, ReadableMerges(site_dir));
  site.grade = GradeOfSite(site.pages);
  return site;
}

SiteGrade GradeOfSite(const std::vector<SitePageSummary>& pages) {
  double weighted = 0, weights = 0;
  int graded = 0, failed = 0, ungraded = 0;
  for (const SitePageSummary& page : pages) {
    // A failed page is never graded, even if its folder left a grade behind.
    if (page.entry.state == SitePageState::kFailed) {
      ++failed;
      continue;
    }
    const std::optional<int> thirds = page.grade ? GradeThirds(*page.grade) : std::nullopt;
    if (!thirds) {
      ++ungraded;
      continue;
    }
    ++graded;
    // A+ counts as A: the mean is given in the letters A to F.
    weighted += std::min(*thirds, 12) * page.stands_for;
    weights += page.stands_for;
  }
  SiteGrade grade;
  auto pages_text = [](int count) {
    return std::to_string(count) + (count == 1 ? " page" : " pages");
  };
  if (graded == 0) {
    grade.rests_on = "No page has a grade yet.";
  } else {
    grade.letter = Letter(weighted / weights);
    grade.rests_on = "The mean of the grades of " + pages_text(graded) +
                     ", each weighted by the pages of its route group it stands for.";
  }
  // The notes on failed and ungraded pages are appended to either sentence, so rests_on always
  // accounts for every page.
  if (failed > 0) {
    grade.rests_on += " " + pages_text(failed) +
                      (failed == 1 ? " failed and is" : " failed and are") + " not graded.";
  }
  if (ungraded > 0) {
    grade.rests_on += " " + pages_text(ungraded) + " without a grade " +
                      (ungraded == 1 ? "does" : "do") + " not count.";
  }
  return grade;
}

}  // namespace vantrel
