// What a run checked, for the report's "What was checked" section: the AI
// model and its spend, the browser and viewport of the capture, every audit
// that ran (also those that found nothing) and how long each phase took, so
// that a reader knows what an empty section means.
#pragma once

#include "report/view_inputs.h"
#include "support/json.h"

namespace vantrel::report {

// The browser that captured the page is the capture phase's browser.json:
// {"name", "executable" (or null), "headless", "device" (or null),
// "viewport": {"width", "height"} (or null)}.

// The display values, from the run's meta.json, check_summary.json,
// browser.json and spend among the inputs. A missing file leaves its part
// out and says so.
ordered_json CheckedView(const ViewInputs& inputs);

}  // namespace vantrel::report
