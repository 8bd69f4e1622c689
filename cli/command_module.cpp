/*
 * Linear exact-match search of own_commands; a name that is not found raises Error naming that
 * command.
 */
#include "cli/command_module.h"

#include <algorithm>

#include "support/errors.h"

namespace vantrel {

void CheckCommand(const std::string& command, const std::vector<std::string>& own_commands) {
  if (std::find(own_commands.begin(), own_commands.end(), command) == own_commands.end()) {
    throw Error("Invalid command used: " + command);
  }
}

}  // namespace vantrel
