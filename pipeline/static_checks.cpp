#include "pipeline/static_checks.h"

#include "audit/issue_checker.h"
#include "audit/issue_reviewer.h"
#include "audit/rule_issues.h"
#include "page/page_data.h"
#include "page/rule_checks.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/run_folder.h"

namespace vantrel {
namespace {

// Phase lines carry the log's own agent.
void Note(Log* log, const std::string& line) {
  if (log) log->Write(line);
}

// The rule issues need no AI, so they are written before the audits: a run
// whose audits fail still has them. A run without rule results (an older
// capture, or checks turned off) gets no rule_issues.json, and none is left
// from an earlier pass.
void WriteRuleIssues(const PageData& page_data, const std::filesystem::path& out_dir, bool enabled,
                     Log* log) {
  const std::filesystem::path file = out_dir / RULE_ISSUES_FILE;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  const std::filesystem::path results = out_dir / AXE_RESULTS_FILE;
  if (!enabled || !std::filesystem::is_regular_file(results, ignored)) return;
  std::vector<RuleIssue> issues;
  try {
    issues =
        RuleIssues(ReadJsonFile(results), {.app = TextOrEmpty(page_data.kept.Field("app_name")),
                                           .url = page_data.url.value_or(""),
                                           .run_dir = out_dir});
  } catch (const std::exception& failure) {
    if (log) {
      log->Warn("WARNING: The accessibility rule results cannot be read (" +
                std::string(failure.what()) + "); no rule issues for this run.");
    }
    return;
  }
  WriteJsonFile(file, ToJson(issues));
  Note(log, "Accessibility rule issues: " + std::to_string(issues.size()) + ".");
}

}  // namespace

Task<ordered_json> RunStaticChecks(PageData page_data, std::filesystem::path out_dir,
                                   StaticChecksOptions options, Log* log) {
  const RunFolder run(out_dir);
  Note(log, "Performing static checks.");
  WriteRuleIssues(page_data, out_dir, options.rule_checks, log);
  IssueChecker checker(options.ai, log, options.custom_prompt, 3, 100, std::move(options.checks));
  CheckResult result = co_await checker.CheckIssues(page_data);
  WriteJsonFile(run.AllIssues(), ToJson(result.all_issues));
  WriteJsonFile(run.CheckSummary(), ToJson(result.check_summary));
  WriteJsonFile(run.DeduplicatedIssues(), ToJson(result.deduplicated_issues));
  WriteJsonFile(run.DupeIssues(), result.duplicate_groups);
  WriteJsonFile(run.ExecutiveSummary(), result.executive_summary);
  Note(log, "Static checks complete.");
  Note(log, "Reviewing issues found by static checks.");

  // A review that fails must not leave an earlier run's result beside the new issues.
  std::error_code ignored;
  std::filesystem::remove(run.ReviewedIssues(), ignored);
  std::optional<std::string> full = NonEmptyScreenshot(page_data.full_screenshot);
  IssueReviewer reviewer(options.ai, log);
  auto reviewed =
      co_await reviewer.ReviewIssues(result.check_summary, result.deduplicated_issues,
                                     options.report_max, full, options.report_threshold);
  ordered_json record = reviewed ? ToJson(*reviewed) : ordered_json(nullptr);
  WriteJsonFile(run.ReviewedIssues(), record);
  Note(log, "Review complete.");
  run.Stamp(options.meta_time_key, log ? *log : Log::Silent());
  Note(log, "Static checks complete.");
  co_return record;
}

}  // namespace vantrel
