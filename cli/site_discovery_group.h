// The site discovery option group: how many pages are opened, how deep the
// crawl follows links, which paths are in or out, whether robots.txt rules
// are honoured and how many pages of each route group are checked. Bound by
// `discover`, and by `sc` for a whole-site run.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "site/discovery.h"

namespace vantrel::site_discovery_group {

void GetParser(CLI::App& command, CommandLine& line);

// Reads the group from the command line, then the top level of config, for
// a discovery that starts at url. Raises ConfigError for a count below its
// minimum or one that is no integer.
DiscoveryOptions Extract(const DiscoveryArgs& given, const Configuration& config, std::string url);

}  // namespace vantrel::site_discovery_group
