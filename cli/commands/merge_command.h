// The `merge` command: combines the site runs of a pages file's shards into
// one new site run under the data folder, with its site report and, when
// asked, its JUnit and SARIF files and gates. No AI and no browser is used.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule MergeCommand();

}  // namespace vantrel
