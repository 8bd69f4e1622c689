// The `gen-persona` and `gen-tester` commands: turn a short description into
// a persona or a tester profile with the AI and add it to a records file.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule GenRecordCommands();

}  // namespace vantrel
