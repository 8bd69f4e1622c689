// One audit shard: its prompt and image, the request, and the answer turned
// into Issue records labelled with the audit and its tester.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "audit/audit_selection.h"
#include "records/issue.h"
#include "support/json.h"
#include "support/log.h"
#include "support/print.h"
#include "support/task.h"

namespace vantrel {

// What a shard reads of the page, shared read-only by all shards.
struct AuditContext {
  const PageData* page_data = nullptr;
  std::optional<std::string> main_screenshot;  // full page when present, else viewport
  std::optional<std::string> manager_prompt;
  const std::vector<ElementGroup>* element_groups = nullptr;
  std::string app_name;
  std::string url;
};

struct ShardRequest {
  std::string prompt;
  std::optional<std::string> image;
  std::string tester;
};

// Prompt, image and tester of a shard; raises for an audit without a text.
ShardRequest BuildShardRequest(const Shard& shard, const AuditContext& context);

// The issues of an answer: an array gives its items, an object is one item;
// items that are objects with a bug_title are kept and labelled. Nothing
// when the answer is neither an array nor an object.
std::optional<std::vector<Issue>> ParseAuditAnswer(const std::optional<ordered_json>& answer,
                                                   const std::string& audit,
                                                   const std::string& tester,
                                                   const AuditContext& context);

// What one audit's answer may add to a run: a page has a handful of
// issues per audit, and each one costs a review later. An answer beyond
// either bound keeps its first issues, with a warning naming the audit.
inline constexpr std::size_t MAX_ISSUES_PER_AUDIT = 50;
inline constexpr std::size_t MAX_AUDIT_ISSUE_BYTES = 256 * 1024;  // as prompt JSON

// The first issues within both bounds; warns through log when some are dropped.
std::vector<Issue> BoundedIssues(std::vector<Issue> issues, const std::string& audit, Log& log);

struct ShardResult {
  std::string audit;
  std::vector<Issue> issues;
  std::optional<std::string> failure;  // why the shard gave no answer, when it failed
};

// Sends the shard's request and reports one progress line; never raises for
// the shard's own failures (they give no issues and say why).
Task<ShardResult> RunAuditAnalysis(AiContext ai, Shard shard, const AuditContext& context,
                                   CountingPrint& progress, Log* log);

}  // namespace vantrel
