// The work of the `launch` command: a browser session on one URL, kept open
// until the page is closed (by the user or by the page itself) or the
// process is asked to stop with SIGINT, SIGTERM or SIGHUP; the session is closed on
// every path, so no driver or browser process outlives the command.
#pragma once

#include <string>

#include "browser/browser_options.h"
#include "support/task.h"

namespace vantrel {

// The URL is opened as it is given. Returns true when a signal ended the wait.
Task<bool> LaunchUntilClosed(BrowserOptions config, std::string url);

}  // namespace vantrel
