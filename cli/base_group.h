// The base option group that every command but `version` takes: the
// configuration file, the debug, print and quiet switches and the team.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "support/options.h"

namespace vantrel::base_group {

void GetParser(CLI::App& command, CommandLine& line);

// Loads the --cfg file (ConfigError when it does not name a regular file or
// is not valid JSON) and builds the record.
BaseOptions Extract(const CommandLine& line);

}  // namespace vantrel::base_group
