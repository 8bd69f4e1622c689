// The `gen-ai-tests` command: generates test cases for the page of a saved
// run into a tests file, for later runs with `custom-tests`.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule GenAiTestsCommand();

}  // namespace vantrel
