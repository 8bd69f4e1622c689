// Runs the driver's command-line tool (`node <playwright-core>/cli.js ...`)
// as a child process on the event loop and captures what it writes. The
// child inherits the environment (less the AI credentials), so it sees
// PLAYWRIGHT_BROWSERS_PATH.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/task.h"

namespace vantrel {

struct ProcessOutput {
  std::vector<std::string> command;  // the whole command line, for messages
  int status = -1;                   // exit status
  std::string out;
  std::string err;
};

// The words of a command joined by spaces, for messages.
std::string CommandLine(const std::vector<std::string>& command);

// Long enough to download a browser build on a slow line and, with system
// packages, to install them; a child still running then hangs.
inline constexpr std::chrono::minutes INSTALLER_DEADLINE{30};

// Raises Error when node or the driver is missing, and when the child runs
// past the deadline (it is then killed).
Task<ProcessOutput> RunDriverCli(std::vector<std::string> arguments,
                                 std::chrono::steady_clock::duration deadline = INSTALLER_DEADLINE);

}  // namespace vantrel
