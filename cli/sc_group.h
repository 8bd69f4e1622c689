// The sc option group: which checks run, how many tests and feedback
// personas, the review's cap and threshold, the setup, the personas file,
// the name and icon of the application in the report, and the target URL.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/args.h"
#include "pipeline/standard_checks.h"
#include "support/json.h"

namespace vantrel::sc_group {

// The page checked when neither the command line nor the configuration
// names one: a public search engine's home page.
inline constexpr const char* DEFAULT_TARGET_URL = "https://duckduckgo.com";

void GetParser(CLI::App& command, Args& args);

// Reads the group from the command line, then the top level of source.
// Every refusal raises Error before anything is created.
ScConfig Extract(const Args& args, const ordered_json& source);

}  // namespace vantrel::sc_group
