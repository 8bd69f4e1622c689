// The executive summary of a page's issues: one AI call, completed and
// corrected from a summary computed from the issues, which also stands in
// when the call fails.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "records/issue.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// Issues by priority: critical 9 and above, high 7-8, medium 5-6, low the
// rest (a missing priority counts as 0).
struct PriorityCounts {
  long long critical = 0;
  long long high = 0;
  long long medium = 0;
  long long low = 0;

  void Add(double priority);
};
PriorityCounts CountByPriority(const std::vector<Issue>& issues);
// The same for stored issue records (a file's, read as JSON).
PriorityCounts CountByPriority(const std::vector<ordered_json>& stored);

// The fixed summary of a page without issues.
ordered_json NoIssueSummary();

// The summary computed from the issues alone (priority buckets, categories
// by audit, the ten highest priorities).
ordered_json FallbackSummary(const std::vector<Issue>& issues);

// The answer with every missing key taken from the fallback, and
// total_issues corrected to the sum of the four priority counts.
ordered_json CompleteSummary(const ordered_json& answer, const ordered_json& fallback);

// The descriptions the prompt carries.
ordered_json DescribeIssuesForSummary(const std::vector<Issue>& issues);

// The AI's summary, or the fallback when its call failed; why_failed, when
// given, then receives why.
Task<ordered_json> CreateExecutiveSummary(AiContext ai, const std::vector<Issue>& issues,
                                          std::optional<std::string> screenshot,
                                          const std::optional<std::string>& manager_prompt,
                                          Log* log, std::string* why_failed = nullptr);

}  // namespace vantrel
