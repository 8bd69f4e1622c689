// The `custom-tests` command: runs the test cases of a tests file against a
// URL and files their results under a run folder.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule CustomTestsCommand();

}  // namespace vantrel
