// Accessibility rule checks of a captured page: axe-core (the npm package
// pinned beside the driver) is injected into every frame the driver knows of
// the page, of any origin, and run once from the top document with the WCAG
// 2.0, 2.1 and 2.2 A and AA rules and the best practices. Its findings are
// deterministic: the same page gives the same violations in every run.
// Each violation also gets a screenshot with its elements boxed in red.
//
// Injection goes through the driver's evaluation, which a page's content
// security policy does not govern; a page can still break the engine (by
// taking its global name, for one), and then the checks fail on their own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/page_session.h"
#include "support/json.h"
#include "support/log.h"
#include "support/progress.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* AXE_RESULTS_FILE = "axe_results.json";
inline constexpr const char* RULE_SCREENSHOTS_FOLDER = "rule_screenshots";
inline constexpr const char* RULE_TARGETS_SCRIPT = "rule_targets.js";

// How many of a violation's elements its issue names and its screenshot boxes.
inline constexpr std::size_t MAX_RULE_ELEMENTS = 10;

// The rule tags the engine runs with.
extern const std::vector<std::string> AXE_RULE_TAGS;

// The engine's script: <WORKING_PATH>/driver/node_modules/axe-core/axe.min.js.
std::filesystem::path AxeScriptPath();

// "03-image-alt.png": the screenshot of the violation at index of the
// results' `violations`. Characters of the rule id other than letters,
// digits and '-' become '_', so the name stays inside its folder.
std::string RuleScreenshotName(std::size_t index, const std::string& rule_id);

// Injects and runs the engine; returns its result as it gave it. Raises when
// the script cannot be read, the top document refuses it or the run fails.
// Frames that refuse it are left out (the engine reports them as not tested).
Task<ordered_json> RunAxe(PageSession& page);

// One screenshot per violation of results, its first MAX_RULE_ELEMENTS
// elements boxed, into out_dir/RULE_SCREENSHOTS_FOLDER; a violation none of
// whose elements can be found again gets none. Scrolls the page.
// Page and screenshot errors propagate.
Task<void> ShootViolations(PageSession& page, const ordered_json& results,
                           const std::filesystem::path& out_dir);

// The phase step: RunAxe, then AXE_RESULTS_FILE and the screenshots in
// out_dir. Never fails the capture: when the engine cannot run it writes
// nothing and warns "WARNING: The accessibility rule checks did not run:
// <reason>"; screenshots that fail are warned about and skipped. Returns
// whether the results were written. progress shows the step.
Task<bool> RunRuleChecks(Progress& progress, PageSession& page,
                         const std::filesystem::path& out_dir, Log& log = Log::Silent());

}  // namespace vantrel
