// The program's entry: parses the command line, applies the default-command
// rule (anything that is not a command runs `sc`), runs one command and maps
// the outcome to an exit code.
#pragma once

#include <string>
#include <vector>

#include "cli/command_module.h"
#include "support/branding.h"

namespace vantrel {

inline constexpr int EXIT_SUCCESS_CODE = 0;
// The command succeeded but a gate of the CI results group failed.
inline constexpr int EXIT_GATE_FAILED = 1;
inline constexpr int EXIT_SETUP_FAILED = 2;
inline constexpr int EXIT_COMMAND_FAILED = 3;
inline constexpr int EXIT_UNEXPECTED = 4;

void PrintIntro(const Branding& branding);

// Runs the command named by words (the command-line words after the program
// name) from the given modules; returns the exit code.
int Run(const std::vector<std::string>& words, const std::vector<CommandModule>& modules);

// Run with the program's command table; failures escaping Run give
// EXIT_UNEXPECTED.
int Main(const std::vector<std::string>& words);

}  // namespace vantrel
