// The layout of a run folder: the one place that names the files and folders
// a run keeps at its top, and the one way a phase stamps the run's meta record
// (meta.json: who ran what, with which version, and when each phase ended).
// A RunFolder is a plain value naming a folder; it holds no open files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/json.h"
#include "support/log.h"
#include "support/options.h"

namespace vantrel {

inline constexpr const char* META_FILE = "meta.json";
inline constexpr const char* BROWSER_FILE = "browser.json";
// The static checks' results.
inline constexpr const char* ALL_ISSUES_FILE = "all_issues.json";
inline constexpr const char* CHECK_SUMMARY_FILE = "check_summary.json";
inline constexpr const char* DEDUPLICATED_ISSUES_FILE = "deduplicated_issues.json";
inline constexpr const char* DUPE_ISSUES_FILE = "dupe_issues.json";
inline constexpr const char* EXECUTIVE_SUMMARY_FILE = "executive_summary.json";
inline constexpr const char* REVIEWED_ISSUES_FILE = "issues_reviewed.json";
inline constexpr const char* SUMMARY_FILE = "summary.json";
inline constexpr const char* REPORT_FILE = "report.json";
inline constexpr const char* REPORT_PAGE_FILE = "report.html";
inline constexpr const char* REPORT_FULL_PAGE_FILE = "report_full.html";
inline constexpr const char* REPORT_PRINT_PAGE_FILE = "report_pdf.html";
inline constexpr const char* GENERATED_TESTS_FILE = "ai_gen_dynamic_checks.json";
inline constexpr const char* AI_EXEC_RESULTS_DIR = "ai_exec_results";
// When each executed test started and how long it and its actions took.
inline constexpr const char* TEST_TIMES_FILE = "test_times.json";
inline constexpr const char* SCRATCH_FOLDER = "scratch";
// The templates' pictures, copied beside the report and into the scratch folder.
inline constexpr const char* IMAGES_FOLDER = "images";

// The stamps of meta.json: when each phase ended (UTC seconds), in the order
// the phases run. `sc` names its static checks apart from the command's.
namespace meta_stamp {
inline constexpr const char* SCRAPE = "scrape_time";
inline constexpr const char* STATIC = "static_time";
inline constexpr const char* STATIC_CHECKS = "static_checks_time";
inline constexpr const char* FEEDBACK = "feedback_time";
inline constexpr const char* DYNAMIC = "dynamic_time";
inline constexpr const char* CUSTOM_TESTS = "custom_tests_time";
inline constexpr const char* SUMMARY = "summary_time";
inline constexpr const char* REPORT = "report_time";
}  // namespace meta_stamp

// "Run folder: <absolute path>": how every ending of a command names its
// run folder, an interrupted one too.
std::string FolderLine(const std::filesystem::path& run_dir);

class RunFolder {
 public:
  explicit RunFolder(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path Meta() const { return root_ / META_FILE; }
  std::filesystem::path Browser() const { return root_ / BROWSER_FILE; }
  std::filesystem::path AllIssues() const { return root_ / ALL_ISSUES_FILE; }
  std::filesystem::path CheckSummary() const { return root_ / CHECK_SUMMARY_FILE; }
  std::filesystem::path DeduplicatedIssues() const { return root_ / DEDUPLICATED_ISSUES_FILE; }
  std::filesystem::path DupeIssues() const { return root_ / DUPE_ISSUES_FILE; }
  std::filesystem::path ExecutiveSummary() const { return root_ / EXECUTIVE_SUMMARY_FILE; }
  std::filesystem::path ReviewedIssues() const { return root_ / REVIEWED_ISSUES_FILE; }
  std::filesystem::path Summary() const { return root_ / SUMMARY_FILE; }
  std::filesystem::path Report() const { return root_ / REPORT_FILE; }
  std::filesystem::path ReportPage() const { return root_ / REPORT_PAGE_FILE; }
  std::filesystem::path ReportFullPage() const { return root_ / REPORT_FULL_PAGE_FILE; }
  std::filesystem::path ReportPrintPage() const { return root_ / REPORT_PRINT_PAGE_FILE; }
  std::filesystem::path GeneratedTests() const { return root_ / GENERATED_TESTS_FILE; }
  std::filesystem::path TestResults() const { return root_ / AI_EXEC_RESULTS_DIR; }
  std::filesystem::path TestTimes() const { return root_ / TEST_TIMES_FILE; }
  std::filesystem::path Scratch() const { return root_ / SCRATCH_FOLDER; }
  std::filesystem::path Images() const { return root_ / IMAGES_FOLDER; }

  // Writes a new meta.json for the run: app_name, label, run_id (null when
  // none), team (given apart: the scrape command takes it from the base
  // options), version, created and last_updated (both now, UTC seconds)
  // and scrape_time (null), in that order, replacing an earlier one.
  void StartMeta(const RunOptions& run, const std::string& team) const;

  // Sets key (one of meta_stamp) to the current UTC time in meta.json and returns the record as
  // written. A run without meta.json has no record to stamp. One that cannot
  // be read as a JSON object, or cannot be written, stays as it was, with a
  // warning naming it: the stamp is bookkeeping, and the phase's results are
  // written already. Nothing comes back in those cases.
  std::optional<ordered_json> Stamp(const std::string& key, Log& log) const;

  // meta.json, or nothing when the run has none or it cannot be read as a
  // JSON object.
  std::optional<ordered_json> ReadMeta() const;

 private:
  std::filesystem::path root_;
};

}  // namespace vantrel
