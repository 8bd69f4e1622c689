#include "audit/issue_checker.h"

#include "ai/client.h"
#include "ai/request.h"
#include "ai/request_tally.h"
#include "audit/audit_selection.h"
#include "audit/audit_shard.h"
#include "audit/deduplication.h"
#include "audit/executive_summary.h"
#include "audit/prompts/check_prompts.h"
#include "page/page_data.h"
#include "records/issue_view.h"
#include "support/agent_mapping.h"
#include "support/errors.h"
#include "support/fan_out.h"
#include "support/json_fields.h"
#include "support/print.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

constexpr const char* AGENT = "corwin";

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) joined += (joined.empty() ? "" : ", ") + part;
  return joined;
}

class Printer {
 public:
  explicit Printer(Log* log) : log_(log) {}
  void operator()(const std::string& line) const { Print(line, log_, AGENT); }
  void Heading(const std::string& title) const { PrintHeading(title, log_, AGENT); }

 private:
  Log* log_;
};

void LogAllIssues(const Printer& print, const std::vector<Issue>& issues) {
  if (issues.empty()) {
    print("\nNo issues found across all audits!");
    return;
  }
  print.Heading("ALL ISSUES FOUND (" + std::to_string(issues.size()) + " total)");
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IssueView view = issues[i].View();
    print("\n" + std::to_string(i + 1) + ". " + view.Text(IssueField::kTitle, "Unknown Issue"));
    print("   Audit: " + view.Text(IssueField::kAudit, "Unknown"));
    print("   Tester: " + view.Text(IssueField::kTester, "Unknown"));
    print("   Type: " + view.Joined(IssueField::kType, "Unknown"));
    print("   Confidence: " + view.Text(IssueField::kConfidence, "Unknown") + "/10");
    print("   Priority: " + view.Text(IssueField::kPriority, "Unknown") + "/10");
    print("   Engineer: " + view.Text(IssueField::kEngineer, "Unknown"));
    print("   Reasoning: " +
          FirstChars(view.Text(IssueField::kWhyABug, "No reasoning provided"), 100) + "...");
  }
}

// "<title> (Priority: <n>/10)" of a ranked entry: the answer may name the
// issue by its title alone, or by its index into the issues.
std::string RankedLine(const ordered_json& entry, const std::vector<Issue>& issues) {
  if (entry.is_string()) return entry.get<std::string>();
  std::string title = FieldText(entry, "title", "");
  std::string priority = FieldText(entry, "priority", "");
  const std::optional<double> index = NumberOf(Member(entry, "index"), NumberLeniency::kWhole);
  if (index && *index >= 0 && *index < static_cast<double>(issues.size())) {
    const IssueView issue = issues[static_cast<std::size_t>(*index)].View();
    if (title.empty()) title = issue.Text(IssueField::kTitle, "");
    if (priority.empty()) priority = issue.Text(IssueField::kPriority, "");
  }
  return (title.empty() ? "Untitled issue" : title) +
         (priority.empty() ? "" : " (Priority: " + priority + "/10)");
}

void LogExecutiveSummary(const Printer& print, const ordered_json& summary,
                         const std::vector<Issue>& issues) {
  print("\nEXECUTIVE SUMMARY:");
  print("  Total Issues: " + FieldText(summary, "total_issues", "0"));
  print("  Critical Issues: " + FieldText(summary, "critical_issues", "0"));
  print("  High Priority: " + FieldText(summary, "high_priority_issues", "0"));
  print("  Medium Priority: " + FieldText(summary, "medium_priority_issues", "0"));
  print("  Low Priority: " + FieldText(summary, "low_priority_issues", "0"));
  print("\nIssue Categories:");
  if (auto categories = summary.find("issue_categories");
      categories != summary.end() && categories->is_object()) {
    for (const auto& [category, count] : categories->items()) {
      print("  - " + category + ": " + ValueText(count));
    }
  }
  print("\nTop 5 Most Critical Issues:");
  if (auto ranked = summary.find("ranked_issues"); ranked != summary.end() && ranked->is_array()) {
    for (std::size_t i = 0; i < ranked->size() && i < 5; ++i)
      print("  " + std::to_string(i + 1) + ". " + RankedLine((*ranked)[i], issues));
  }
  print("\nOverall Assessment:");
  print("  " + FieldText(summary, "overall_assessment", "No assessment available"));
  print("\nRecommended Actions:");
  if (auto actions = summary.find("recommended_actions");
      actions != summary.end() && actions->is_array()) {
    for (const auto& action : *actions) print("  - " + ValueText(action));
  }
}

// The summary's opening fields, before any audit ran.
CheckSummary OpeningSummary(const AuditContext& context) {
  return {.timestamp = LocalTimestamp(),
          .app_name = context.app_name,
          .url = context.url,
          .screenshot_b64 = context.main_screenshot.value_or("")};
}

void PrintSelection(const Printer& print, const AuditSelection& selection, const Flags& flags) {
  print("\nRunning " + std::to_string(selection.basic_audits + selection.page_type_audits) +
        " audit analyses in parallel...");
  print("  Top-level audits: " + std::to_string(selection.basic_audits + selection.element_audits));
  print("  Specialized audits: " + std::to_string(selection.page_type_audits));
  if (auto disabled = flags.DisabledSet(); !disabled.empty()) {
    print("  Disabled audits: " + Joined({disabled.begin(), disabled.end()}));
  }
}

// The shards' issues in launch order; each audit is noted in the summary and
// counted in the tally.
void GatherShards(const Printer& print, std::vector<ShardResult>& shard_results,
                  RequestTally& audits, CheckResult& result) {
  CheckSummary& summary = result.check_summary;
  print.Heading("AUDIT RESULTS SUMMARY");
  for (auto& shard : shard_results) {
    print("\n" + shard.audit + ":");
    print("  Completed");
    summary.checks_performed.push_back(shard.audit);
    if (shard.failure) {
      audits.Failed(shard.audit + ": " + *shard.failure);
      continue;
    }
    audits.Succeeded();
    if (shard.issues.empty()) continue;
    std::vector<std::string> titles;
    for (const auto& issue : shard.issues)
      titles.push_back(issue.View().Text(IssueField::kTitle, "Unknown"));
    print("  Issues found: " + Joined(titles));
    summary.checks_with_issues.push_back(
        {.check = shard.audit,
         .issues_found = static_cast<std::int64_t>(shard.issues.size()),
         .issue_titles = std::move(titles)});
    for (auto& issue : shard.issues) result.all_issues.push_back(std::move(issue));
  }
}

}  // namespace

std::optional<std::string> MainScreenshot(const PageData& page_data) {
  if (auto full = NonEmptyScreenshot(page_data.full_screenshot)) return full;
  return NonEmptyScreenshot(page_data.screenshot);
}

IssueChecker::IssueChecker(AiContext ai, Log* log, std::optional<std::string> manager_prompt,
                           int max_element_groups, int max_dom_elems, std::optional<Flags> flags)
    : ai_(ai),
      log_(log),
      manager_prompt_(std::move(manager_prompt)),
      max_element_groups_(max_element_groups),
      max_dom_elems_(max_dom_elems),
      flags_(flags.value_or(Flags())) {}

Task<std::vector<std::string>> IssueChecker::DetectPageTypes(
    const std::optional<std::string>& screenshot) {
  auto answer = co_await RequestObject(ai_, DetectPageTypesPrompt(manager_prompt_), screenshot,
                                       {.log = log_ ? log_ : &Log::Silent()});
  if (!answer) {
    Print("Page type detection failed.", log_, AGENT);
    co_return std::vector<std::string>{};
  }
  co_return DetectedPageKinds(*answer);
}

Task<CheckResult> IssueChecker::CheckIssues(const PageData& page_data) {
  Printer print(log_);
  print("Checking for issues ...");
  if (!NonEmptyScreenshot(page_data.screenshot) && !NonEmptyScreenshot(page_data.full_screenshot)) {
    throw Error("Static checks require a screenshot; not provided.  Exiting ...");
  }
  auto groups = GenerateElementGroups(page_data, max_element_groups_, max_dom_elems_);
  if (!groups.empty()) {
    print("  Processing " + std::to_string(groups.size()) +
          " groups of elements (max: " + std::to_string(max_element_groups_) + ")");
  }
  const AuditContext context = PageContext(page_data, groups);
  print("Analyzing: " + context.app_name + " - " + context.url);

  CheckResult result;
  result.check_summary = OpeningSummary(context);
  auto detected = co_await DetectAndNotePageTypes(context, result.check_summary);
  AuditSelection selection = SelectAudits(flags_, page_data, detected, groups.size());
  PrintSelection(print, selection, flags_);
  auto shard_results = co_await RunAudits(selection, context);

  RequestTally audits({"audit", "audits"});
  GatherShards(print, shard_results, audits, result);
  // Without a single answer there is nothing to merge, summarise or review:
  // an empty result would read as a page without issues.
  audits.RaiseWhenAllFailed();
  Log& warnings = log_ ? *log_ : Log::Silent();
  audits.WarnWhenSomeFailed(warnings);
  for (auto& issue : result.all_issues) {
    issue.Set(IssueField::kImageUrl, GetProfileImage(issue.View().Text(IssueField::kTester)));
  }
  LogAllIssues(print, result.all_issues);
  result.check_summary.total_issues_found = static_cast<std::int64_t>(result.all_issues.size());

  auto viewport = NonEmptyScreenshot(page_data.screenshot);
  co_await Deduplicate(viewport, result);
  result.check_summary.failed_audits = audits.failed();
  co_await Summarise(viewport, warnings, result);
  co_return result;
}

AuditContext IssueChecker::PageContext(const PageData& page_data,
                                       const std::vector<ElementGroup>& groups) const {
  AuditContext context;
  context.page_data = &page_data;
  context.main_screenshot = MainScreenshot(page_data);
  context.manager_prompt = manager_prompt_;
  context.element_groups = &groups;
  const ordered_json& app_name = page_data.kept.Field("app_name");  // copied from the run's meta
  context.app_name = app_name.is_null() ? "Unknown App" : ValueText(app_name);
  context.url = page_data.url.value_or("Unknown URL");
  return context;
}

Task<std::vector<std::string>> IssueChecker::DetectAndNotePageTypes(const AuditContext& context,
                                                                    CheckSummary& summary) {
  Printer print(log_);
  ai_.progress.Activity("detecting page types");
  print("\nDetecting page types for specialized audits...");
  auto detected = co_await DetectPageTypes(context.main_screenshot);
  std::vector<std::string> labels;
  for (const auto& key : detected) labels.push_back(PageTypeLabel(key));
  summary.page_types_detected = labels;
  print("Page types detected: " + Joined(labels));
  co_return detected;
}

Task<std::vector<ShardResult>> IssueChecker::RunAudits(const AuditSelection& selection,
                                                       const AuditContext& context) {
  AsyncSemaphore& semaphore = ai_.client.FanOutSlots("audits", MAX_CONCURRENT_AUDITS);
  CountingPrint progress(log_, static_cast<int>(selection.shards.size()), AGENT);
  progress.ShowOn(ai_.progress, "audits");
  co_return co_await FanOut<ShardResult>(selection.shards.size(), semaphore, [&](std::size_t i) {
    return RunAuditAnalysis(ai_, selection.shards[i], context, progress, log_);
  });
}

Task<> IssueChecker::Deduplicate(const std::optional<std::string>& viewport, CheckResult& result) {
  Printer print(log_);
  CheckSummary& summary = result.check_summary;
  std::size_t total = result.all_issues.size();
  print.Heading("AI-POWERED ISSUE DEDUPLICATION");
  ai_.progress.Activity("deduplicating issues");
  auto deduplicated =
      co_await DeduplicateIssues(ai_, result.all_issues, viewport, manager_prompt_, log_);
  result.deduplicated_issues = std::move(deduplicated.issues);
  result.duplicate_groups = std::move(deduplicated.groups);
  std::size_t kept = result.deduplicated_issues.size();
  print("\nDeduplication Results:");
  print("  Original issues: " + std::to_string(total));
  print("  Deduplicated issues: " + std::to_string(kept));
  print("  Duplicates removed: " + std::to_string(total - kept));
  print("  Duplicate groups: " + std::to_string(result.duplicate_groups.size()));
  summary.original_issues_found = static_cast<std::int64_t>(total);
  summary.deduplicated_issues_found = static_cast<std::int64_t>(kept);
  summary.duplicates_removed = static_cast<std::int64_t>(total - kept);
  summary.duplicate_groups = static_cast<std::int64_t>(result.duplicate_groups.size());
}

Task<> IssueChecker::Summarise(const std::optional<std::string>& viewport, Log& warnings,
                               CheckResult& result) {
  Printer print(log_);
  print.Heading("AI-POWERED EXECUTIVE SUMMARY");
  ai_.progress.Activity("writing the executive summary");
  std::string summary_failure;
  result.executive_summary = co_await CreateExecutiveSummary(
      ai_, result.deduplicated_issues, viewport, manager_prompt_, log_, &summary_failure);
  // The computed stand-in reports the real issues; the reader learns it is one.
  result.check_summary.executive_summary_computed = !summary_failure.empty();
  if (!summary_failure.empty()) {
    warnings.Warn("WARNING: the executive summary request failed (" + summary_failure +
                  "); the summary is computed from the issues.");
  }
  LogExecutiveSummary(print, result.executive_summary, result.deduplicated_issues);
}

}  // namespace vantrel
