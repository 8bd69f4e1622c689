// What a run checked, for the report's "What was checked" section: the AI
// model and its spend, the browser and viewport of the capture, every audit
// that ran (also those that found nothing) and how long each phase took, so
// that a reader knows what an empty section means.
#pragma once

#include <filesystem>

#include "ai/usage_ledger.h"
#include "support/json.h"

namespace vantrel::report {

// The browser that captured the page is the capture phase's browser.json:
// {"name", "executable" (or null), "headless", "device" (or null),
// "viewport": {"width", "height"} (or null)}.

// The display values, read from the run folder's meta.json,
// check_summary.json, browser.json and usage.json (without one, the usage
// ledger of the running command when it spent anything). A missing file
// leaves its part out and says so.
ordered_json CheckedView(const std::filesystem::path& out_dir,
                         const UsageLedger* running = nullptr);

}  // namespace vantrel::report
