// The `static-checks` command: runs the static audits and their review on
// the page saved in an earlier run's directory.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule StaticChecksCommand();

}  // namespace vantrel
