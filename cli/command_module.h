// What a command module offers the entry point: a parser function that adds
// its sub-command(s) with their option groups and answers the names it
// registered, and the process function that runs one of them with the AI
// services the entry point keeps for it.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "ai/ai_services.h"
#include "cli/command_line.h"

namespace vantrel {

struct CommandModule {
  std::function<std::vector<std::string>(CLI::App& root, CommandLine& line)> parser;
  // Runs the named command; failures are raised as exceptions with a message.
  // A command that calls the AI creates its client into services.
  std::function<void(const std::string& command, const CommandLine& line, AiServices& services)>
      process;
};

// The guard every process function starts with: raises "Invalid command
// used" when called with a name that is not one of its own.
void CheckCommand(const std::string& command, const std::vector<std::string>& own_commands);

}  // namespace vantrel
