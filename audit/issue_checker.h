// The issue checker: the static audits of one captured page. It detects the
// page's kinds of content, runs the selected audits concurrently (at most 30
// requests in flight, starts spaced out), gathers their issues in launch
// order, merges duplicates and writes an executive summary. One instance
// serves one page on the command's event loop and keeps nothing afterwards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "audit/check_summary.h"
#include "audit/flags.h"
#include "page/page_data.h"
#include "records/issue.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr int MAX_CONCURRENT_AUDITS = 30;

struct AuditContext;
struct AuditSelection;
struct ShardResult;

struct CheckResult {
  CheckSummary check_summary;
  std::vector<Issue> all_issues;
  std::vector<Issue> deduplicated_issues;
  ordered_json duplicate_groups = ordered_json::array();
  ordered_json executive_summary;
};

class IssueChecker {
 public:
  // log may be null (nothing is written); flags: all checks when none.
  IssueChecker(AiContext ai, Log* log, std::optional<std::string> manager_prompt,
               int max_element_groups = 3, int max_dom_elems = 100,
               std::optional<Flags> flags = std::nullopt);

  // The page is read only during the call. Raises "Static checks require a screenshot; not
  // provided.  Exiting ..." when the page data has neither screenshot.
  Task<CheckResult> CheckIssues(const PageData& page_data);

 private:
  Task<std::vector<std::string>> DetectPageTypes(const std::optional<std::string>& screenshot);

  // The steps of CheckIssues, in their order.
  AuditContext PageContext(const PageData& page_data,
                           const std::vector<std::vector<std::string>>& groups) const;
  Task<std::vector<std::string>> DetectAndNotePageTypes(const AuditContext& context,
                                                        CheckSummary& summary);
  Task<std::vector<ShardResult>> RunAudits(const AuditSelection& selection,
                                           const AuditContext& context);
  Task<> Deduplicate(const std::optional<std::string>& viewport, CheckResult& result);
  Task<> Summarise(const std::optional<std::string>& viewport, Log& warnings, CheckResult& result);

  const AiContext ai_;
  Log* log_;
  std::optional<std::string> manager_prompt_;
  int max_element_groups_;
  int max_dom_elems_;
  Flags flags_;
};

// The screenshot the audits see: the full page when non-empty, else the viewport.
std::optional<std::string> MainScreenshot(const PageData& page_data);

}  // namespace vantrel
