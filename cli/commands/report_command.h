// The `report` command: builds report.json and the self-contained HTML
// report from the files of an earlier run's directory. No AI is used.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule ReportCommand();

}  // namespace vantrel
