// The static-checks phase: the accessibility rule issues of the capture
// (rule_issues.json, from axe_results.json when the capture has one), the
// issue checker on a captured page, its five result files, the review of the
// deduplicated issues into issues_reviewed.json, and the phase's stamp of
// meta.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ai/ai_context.h"
#include "audit/flags.h"
#include "page/page_data.h"
#include "support/json.h"
#include "support/log.h"
#include "support/options.h"
#include "support/run_folder.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* STATIC_CHECKS_LOG_FILE = "static_checks.log";

struct StaticChecksOptions {
  int report_max = 0;  // the review's cap on reported issues
  // The review's confidence threshold.
  int report_threshold = DEFAULT_REPORT_THRESHOLD;
  std::optional<Flags> checks;               // all enabled when none
  std::optional<std::string> custom_prompt;  // the manager prompt of every checker prompt
  std::optional<std::string> global_prompt;  // accepted and not inserted anywhere
  bool rule_checks = true;                   // turn the capture's rule results into issues
  // The meta.json stamp of the phase's end (`sc` names its own "static_time").
  std::string meta_time_key = meta_stamp::STATIC_CHECKS;
  AiContext ai;
};

// The reviewed-issues record as written to issues_reviewed.json (null when
// no issue passed), for the phases that follow in the same process.
// Failures of the checker or the review propagate; the files already
// written stay. log may be null.
Task<ordered_json> RunStaticChecks(PageData page_data, std::filesystem::path out_dir,
                                   StaticChecksOptions options, Log* log);

}  // namespace vantrel
