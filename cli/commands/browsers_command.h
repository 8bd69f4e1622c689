// The `launch` command (opens a browser on a URL until the page is closed)
// and the `browsers` command with its `list`, `install` and `uninstall`
// sub-commands for the managed browser builds. One module registers both.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule BrowsersCommand();

}  // namespace vantrel
