// The command modules in registration order, which is also the order of the
// top-level help.
#pragma once

#include <vector>

#include "cli/command_module.h"

namespace vantrel {

std::vector<CommandModule> CommandTable();

}  // namespace vantrel
