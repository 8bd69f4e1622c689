// The `sc` command, the default one: the standard checks of one URL into a
// new run folder, data_dir/team/app_name/<start time>[:run_id]/pages/label,
// ending with the HTML report.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule ScCommand();

}  // namespace vantrel
