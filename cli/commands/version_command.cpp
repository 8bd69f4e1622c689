#include "cli/commands/version_command.h"

#include <iostream>

#include "support/version.h"

namespace vantrel {

CommandModule VersionCommand() {
  static const std::vector<std::string> COMMANDS = {"version"};
  return {
      [](CLI::App& root, CommandLine&) {
        root.add_subcommand("version", "Display current version");
        return COMMANDS;
      },
      [](const std::string& command, const CommandLine&, AiServices&) {
        CheckCommand(command, COMMANDS);
        // The same line as the intro that opens every other command.
        std::cout << "Version " << VERSION << std::endl;
      },
  };
}

}  // namespace vantrel
