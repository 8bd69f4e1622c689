// The `import` command: converts test cases written in people's own words
// (a prompt and/or a JSON list file) into a tests file.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule ImportCommand();

}  // namespace vantrel
