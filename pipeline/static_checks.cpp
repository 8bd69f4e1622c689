#include "pipeline/static_checks.h"

#include "audit/issue_checker.h"
#include "audit/issue_reviewer.h"
#include "page/page_data.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/run_meta_stamp.h"

namespace vantrel {
namespace {

// Phase lines carry the log's own agent.
void Note(Log* log, const std::string& line) {
  if (log) log->Write(line);
}

ordered_json IssueArray(const std::vector<ordered_json>& issues) {
  ordered_json array = ordered_json::array();
  for (const auto& issue : issues) array.push_back(issue);
  return array;
}

}  // namespace

Task<void> RunStaticChecks(ordered_json page_data, std::filesystem::path out_dir,
                           StaticChecksOptions options, Log* log) {
  Note(log, "Performing static checks.");
  IssueChecker checker(log, options.custom_prompt, 3, 100, std::move(options.checks));
  CheckResult result = co_await checker.CheckIssues(page_data);
  WriteJsonFile(out_dir / "all_issues.json", IssueArray(result.all_issues));
  WriteJsonFile(out_dir / "check_summary.json", result.check_summary);
  WriteJsonFile(out_dir / "deduplicated_issues.json", IssueArray(result.deduplicated_issues));
  WriteJsonFile(out_dir / "dupe_issues.json", result.duplicate_groups);
  WriteJsonFile(out_dir / "executive_summary.json", result.executive_summary);
  Note(log, "Static checks complete.");
  Note(log, "Reviewing issues found by static checks.");

  // A review that fails must not leave an earlier run's result beside the new issues.
  std::error_code ignored;
  std::filesystem::remove(out_dir / "issues_reviewed.json", ignored);
  std::optional<std::string> full = NonEmptyText(page_data, page_data::FULL_SCREENSHOT_KEY);
  IssueReviewer reviewer(log);
  auto reviewed =
      co_await reviewer.ReviewIssues(result.check_summary, result.deduplicated_issues,
                                     options.report_max, full, options.report_threshold);
  WriteJsonFile(out_dir / "issues_reviewed.json", reviewed.value_or(ordered_json(nullptr)));
  Note(log, "Review complete.");
  StampRunMeta(out_dir, "static_checks_time", log ? *log : Log::Silent());
  Note(log, "Static checks complete.");
}

}  // namespace vantrel
