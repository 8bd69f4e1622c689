// The `feedback` command: persona feedback on the page saved in an earlier
// run's directory.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule FeedbackCommand();

}  // namespace vantrel
