// The `discover` command: site discovery and sampling by route alone,
// written as a pages file that `sc --pages-file` (and its shards) reads.
#pragma once

#include "cli/command_module.h"

namespace vantrel {

CommandModule DiscoverCommand();

}  // namespace vantrel
