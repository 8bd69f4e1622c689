// The `export-tests` command: the passing tests of a saved run as
// Playwright Test files a team can keep and run without Vantrel.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule ExportTestsCommand();

}  // namespace vantrel
