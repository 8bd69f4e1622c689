// The `gen-setup-script` command: converts a text into a setup script file
// once, so that later runs load it without asking the AI again.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule GenSetupScriptCommand();

}  // namespace vantrel
