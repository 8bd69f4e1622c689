// The sc option group: which checks run, how many tests and feedback
// personas, the review's cap and threshold, the setup, the personas file,
// the name and icon of the application in the report, and the target URL.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "pipeline/standard_checks.h"
#include "support/json.h"

namespace vantrel::sc_group {

void GetParser(CLI::App& command, CommandLine& line);

// Reads the group (and the run group's workers) from the command line, then
// the top level of config. Every refusal raises ConfigError before anything
// is created.
ScOptions Extract(const CommandLine& line, const Configuration& config);

// The URL to check, with "https://" when it has no scheme. Without one on
// the command line or in config, raises ConfigError with a short help.
std::string TargetUrl(const ScArgs& given, const Configuration& config);

}  // namespace vantrel::sc_group
