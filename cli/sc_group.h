// The sc option group: which checks run, how many tests and feedback
// personas, the review's cap and threshold, the setup, the personas file,
// the name and icon of the application in the report, and the target URL.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/args.h"
#include "pipeline/standard_checks.h"
#include "support/json.h"

namespace vantrel::sc_group {

void GetParser(CLI::App& command, Args& args);

// Reads the group from the command line, then the top level of source.
// Every refusal raises ConfigError before anything is created.
ScOptions Extract(const Args& args, const ordered_json& source);

// The URL to check, with "https://" when it has no scheme. Without one on
// the command line or in source, raises ConfigError with a short help.
std::string TargetUrl(const Args& args, const ordered_json& source);

}  // namespace vantrel::sc_group
