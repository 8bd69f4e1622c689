/*
 * Builds the executive summary of a page's issues: counts per priority band, counts per audit, a
 * top-ten ranking, an assessment and recommended actions. CreateExecutiveSummary first computes
 * FallbackSummary from the issues. It then asks the AI, using the issues as
 * DescribeIssuesForSummary lays them out, and CompleteSummary fills any keys the answer lacks from
 * that fallback. With no answer, or an exception other than CommandStopped, the fallback itself is
 * returned and the reason goes to why_failed. An empty list makes no request and gets
 * NoIssueSummary.
 */
#include "audit/executive_summary.h"

#include <algorithm>
#include <numeric>

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "audit/prompts/check_prompts.h"
#include "records/issue_view.h"
#include "support/json_fields.h"
#include "support/print.h"

namespace vantrel {
namespace {

constexpr const char* AGENT = "corwin";
// These band keys are summed by CompleteSummary to check total_issues.
constexpr const char* PRIORITY_COUNTS[] = {"critical_issues", "high_priority_issues",
                                           "medium_priority_issues", "low_priority_issues"};

// The summary's record; every issue is counted under one priority, so the
// counts add up to the total.
ordered_json SummaryRecord(const PriorityCounts& counts, ordered_json categories,
                           ordered_json ranked, std::string assessment, ordered_json actions) {
  ordered_json summary = ordered_json::object();
  summary["total_issues"] = counts.critical + counts.high + counts.medium + counts.low;
  summary["critical_issues"] = counts.critical;
  summary["high_priority_issues"] = counts.high;
  summary["medium_priority_issues"] = counts.medium;
  summary["low_priority_issues"] = counts.low;
  summary["issue_categories"] = std::move(categories);
  summary["ranked_issues"] = std::move(ranked);
  summary["overall_assessment"] = std::move(assessment);
  summary["recommended_actions"] = std::move(actions);
  return summary;
}

}  // namespace

// Default-constructed counts give zero in every band and a total of 0.
ordered_json NoIssueSummary() {
  return SummaryRecord(
      {}, ordered_json::object(), ordered_json::array(), "No issues found on this page.",
      ordered_json::array(
          {"Page appears to be in good condition with no significant issues identified."}));
}

// 9 and above is critical, 7 up to 9 is high, 5 up to 7 is medium, and anything lower is low. For
// example, 8.5 counts as high and 4.9 as low. A NaN also lands in low, since every comparison with
// it fails.
void PriorityCounts::Add(double priority) {
  if (priority >= 9) {
    ++critical;
  } else if (priority >= 7) {
    ++high;
  } else if (priority >= 5) {
    ++medium;
  } else {
    ++low;
  }
}

PriorityCounts CountByPriority(const std::vector<Issue>& issues) {
  PriorityCounts counts;
  for (const auto& issue : issues) counts.Add(issue.View().Number(IssueField::kPriority));
  return counts;
}

// Uses the same banding for issues stored as raw JSON, read through an IssueView over each object.
PriorityCounts CountByPriority(const std::vector<ordered_json>& stored) {
  PriorityCounts counts;
  for (const auto& issue : stored) counts.Add(IssueView(issue).Number(IssueField::kPriority));
  return counts;
}

ordered_json FallbackSummary(const std::vector<Issue>& issues) {
  const PriorityCounts counts = CountByPriority(issues);
  ordered_json categories = ordered_json::object();
  for (const auto& issue : issues) {
    // Issues without an audit are counted under "Other", and value() starts each new category at
    // 0.
    std::string category = issue.View().Text(IssueField::kAudit, "Other");
    categories[category] = categories.value(category, 0) + 1;
  }
  std::vector<std::size_t> order(issues.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted rather than the issues themselves. stable_sort keeps issues of equal
  // priority in input order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return issues[a].View().Number(IssueField::kPriority) >
           issues[b].View().Number(IssueField::kPriority);
  });
  ordered_json ranked = ordered_json::array();
  // Takes at most ten entries, or fewer when there are fewer issues.
  for (std::size_t rank = 0; rank < order.size() && rank < 10; ++rank) {
    const IssueView view = issues[order[rank]].View();
    ordered_json entry = ordered_json::object();
    // Here index is the rank from 0, not the issue's position in the input as it is in
    // DescribeIssuesForSummary.
    entry["index"] = rank;
    entry["title"] = view.Value(IssueField::kTitle, "Unknown");
    entry["priority"] = view.Value(IssueField::kPriority, 0);
    entry["reasoning"] = "Ranked by priority score";
    ranked.push_back(std::move(entry));
  }
  return SummaryRecord(counts, std::move(categories), std::move(ranked),
                       "Found " + std::to_string(issues.size()) + " issues with " +
                           std::to_string(counts.critical) +
                           " critical problems requiring immediate attention.",
                       ordered_json::array({"Review all critical and high-priority issues",
                                            "Address accessibility and compliance concerns",
                                            "Implement fixes based on priority ranking"}));
}

ordered_json CompleteSummary(const ordered_json& answer, const ordered_json& fallback) {
  // Keys the answer gives win, and the fallback fills only absent ones; for example, an answer
  // without ranked_issues gets the priority ranking.
  ordered_json summary = answer;
  for (const auto& [key, value] : fallback.items()) {
    if (!summary.contains(key)) summary[key] = value;
  }
  double sum = 0;
  // Missing band counts are taken as 0. A band the answer left out has already been filled from
  // the fallback, so the bands may mix the two sources.
  for (const char* key : PRIORITY_COUNTS) sum += NumberField(summary, key, 0);
  // total_issues is rewritten whenever it differs from the band sum: bands of 1, 2, 3 and 0 with a
  // total of 5 become a total of 6.
  if (NumberField(summary, "total_issues", -1) != sum)
    summary["total_issues"] = static_cast<long long>(sum);
  return summary;
}

ordered_json DescribeIssuesForSummary(const std::vector<Issue>& issues) {
  ordered_json described = ordered_json::array();
  for (std::size_t i = 0; i < issues.size(); ++i) {
    const IssueView view = issues[i].View();
    ordered_json entry = ordered_json::object();
    // Unlike the ranking, here index is the issue's position in the input.
    entry["index"] = i;
    entry["title"] = view.Value(IssueField::kTitle, "Unknown Issue");
    entry["audit"] = view.Value(IssueField::kAudit, "Unknown");
    entry["tester"] = view.Value(IssueField::kTester, "Unknown");
    entry["confidence"] = view.Value(IssueField::kConfidence, 0);
    entry["priority"] = view.Value(IssueField::kPriority, 0);
    // The type is written under the issue's own key name, defaulting to an empty list.
    entry[IssueKey(IssueField::kType)] = view.Value(IssueField::kType, ordered_json::array());
    entry["reasoning"] = view.Value(IssueField::kWhyABug, "");
    entry["engineer"] = view.Value(IssueField::kEngineer, "Unknown");
    described.push_back(std::move(entry));
  }
  return described;
}

Task<ordered_json> CreateExecutiveSummary(AiContext ai, const std::vector<Issue>& issues,
                                          std::optional<std::string> screenshot,
                                          const std::optional<std::string>& manager_prompt,
                                          Log* log, std::string* why_failed) {
  // An empty list makes no request, prints nothing and leaves why_failed untouched.
  if (issues.empty()) co_return NoIssueSummary();
  // Computed before the request so that every failure path can return it.
  ordered_json fallback = FallbackSummary(issues);
  std::optional<std::string> error;
  ordered_json summary;
  try {
    Print("Creating executive summary for " + std::to_string(issues.size()) + " issues...", log,
          AGENT);
    std::string prompt = ExecutiveSummaryPrompt(DescribeIssuesForSummary(issues), manager_prompt);
    std::string why_nothing;
    auto answer =
        co_await RequestObject(ai, std::move(prompt), screenshot,
                               {.log = log ? log : &Log::Silent(), .failure = &why_nothing});
    if (!answer) {
      Print("Executive summary", log, AGENT);
      // why_failed may be null. When it is set, it takes the request layer's reason, and it stays
      // unchanged on success.
      if (why_failed) *why_failed = why_nothing;
      co_return fallback;
    }
    summary = CompleteSummary(*answer, fallback);
    Print("Executive summary created successfully", log, AGENT);
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command
  } catch (const std::exception& failure) {
    error = failure.what();
  }
  // On this path summary was never assigned, so only the fallback is returned.
  if (error) {
    Print("Error in executive summary creation: " + *error, log, AGENT);
    if (why_failed) *why_failed = *error;
    co_return fallback;
  }
  co_return summary;
}

}  // namespace vantrel
