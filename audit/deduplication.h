// Merging duplicate findings with one AI call: the issues are described to
// the model, which answers duplicate groups and the unique indices.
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

struct DeduplicationResult {
  std::vector<Issue> issues;  // kept issues, in their original order
  ordered_json groups = ordered_json::array();
};

// The descriptions the prompt carries: index, title, audit, tester,
// confidence, priority.
ordered_json DescribeIssuesForDeduplication(const std::vector<Issue>& issues);

// Applies an answer object: keeps the issues listed in unique_issues or as
// a group's primary_issue_index (0 when a group lacks it).
DeduplicationResult ApplyDeduplication(const std::vector<Issue>& issues,
                                       const ordered_json& answer);

// The deduplication without the AI: issues whose titles and page elements
// are the same (blanks at either end and letter case aside) form one group,
// its first issue kept; groups in the answer's format.
DeduplicationResult MergeSameFindings(const std::vector<Issue>& issues);

// No request for no issues; when the request gives no usable answer (the
// request layer asks again at once for a malformed one) or fails,
// MergeSameFindings decides.
Task<DeduplicationResult> DeduplicateIssues(AiContext ai, const std::vector<Issue>& all_issues,
                                            std::optional<std::string> screenshot,
                                            const std::optional<std::string>& manager_prompt,
                                            Log* log);

}  // namespace vantrel
