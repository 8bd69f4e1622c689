// The `dynamic-checks` command: generates test cases for the page of a
// saved run and executes them in the browser.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule DynamicChecksCommand();

}  // namespace vantrel
