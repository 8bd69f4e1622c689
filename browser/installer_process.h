// Runs the driver's command-line tool (`node <playwright-core>/cli.js ...`)
// as a child process on the event loop and captures what it writes. The
// child inherits the environment (less the AI credentials), so it sees
// PLAYWRIGHT_BROWSERS_PATH.
#pragma once

#include <string>
#include <vector>

#include "support/event_loop.h"

namespace vantrel {

struct ProcessOutput {
  std::vector<std::string> command;  // the whole command line, for messages
  int status = -1;                   // exit status
  std::string out;
  std::string err;
};

// Raises Error when node or the driver is missing.
Task<ProcessOutput> RunDriverCli(std::vector<std::string> arguments);

}  // namespace vantrel
