// What a command module offers the entry point: a parser function that adds
// its sub-command(s) with their option groups and answers the names it
// registered, and the process function that runs one of them.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vantrel {

struct CommandModule {
  std::function<std::vector<std::string>(CLI::App& root, CommandLine& line)> parser;
  // Runs the named command; failures are raised as exceptions with a message.
  std::function<void(const std::string& command, const CommandLine& line)> process;
};

// The guard every process function starts with: raises "Invalid command
// used" when called with a name that is not one of its own.
void CheckCommand(const std::string& command, const std::vector<std::string>& own_commands);

}  // namespace vantrel
