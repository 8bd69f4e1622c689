// The driver a phase's browser sessions share: started before the phase's
// work (a local driver, or the connection to the browser server the
// settings name), stopped after it on every path; or the caller's, when it
// hands one in.
#pragma once

#include <functional>

#include "browser/browser_options.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// Starts the driver for config, puts it in config.shared_driver while body
// runs, then clears the field and stops the driver. A failure to stop is
// logged, not raised: the phase's own outcome is what the caller needs.
// When config.shared_driver is set already (a site run's pages share one),
// body runs on it and the driver is left as it was.
Task<void> WithPhaseDriver(BrowserOptions& config, Log& log, std::function<Task<void>()> body);

}  // namespace vantrel
