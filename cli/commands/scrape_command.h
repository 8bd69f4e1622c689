// The `scrape` command: captures one URL (after an optional setup script)
// into a new run folder, data_dir/run_id, for the phases that follow.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule ScrapeCommand();

}  // namespace vantrel
