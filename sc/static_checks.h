// The static-checks phase: the issue checker on a captured page, its five
// result files, the review of the deduplicated issues into
// issues_reviewed.json, and the static_checks_time stamp of meta.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "sc/flags.h"
#include "support/event_loop.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

// custom_prompt becomes the manager prompt of every checker prompt;
// global_prompt is accepted and not inserted anywhere. checks: all enabled
// when none. Failures of the checker or the review propagate; the files
// already written stay.
Task<void> RunStaticChecks(ordered_json page_data, std::filesystem::path out_dir, int report_max,
                int report_threshold, std::optional<Flags> checks,
                std::optional<std::string> custom_prompt, std::optional<std::string> global_prompt,
                Log* log);

}  // namespace vantrel
