// The `version` command: prints "Version- <version>" and nothing else.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule VersionCommand();

}  // namespace vantrel
