// The CI results option group: --junit and --fail-on-test-failure on the
// commands that execute tests, --sarif and --fail-on-priority on those that
// review issues, and the exit codes in the command's help.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "export/ci_results.h"
#include "support/json.h"

namespace vantrel::ci_results_group {

// What a command produces that CI systems read.
struct Offered {
  bool tests = false;
  bool issues = false;
};

// The exit codes, as the help of a command with the group shows them: "Exit
// codes: 0 success, 1 a gate failed (--fail-on-priority,
// --fail-on-test-failure), 2 usage or setup error, ..." naming its gates.
std::string ExitCodesHelp(Offered offered);

void GetParser(CLI::App& command, CommandLine& line, Offered offered);

// Reads the group from the command line, then the top level of config (keys
// junit, sarif, fail_on_priority, fail_on_test_failure, fail_on_drift). Raises Error for a
// priority outside 1-10 or a result file that cannot be written, before
// the command's work starts.
CiResultsOptions Extract(const CiResultsArgs& given, const Configuration& config, Offered offered);

}  // namespace vantrel::ci_results_group
