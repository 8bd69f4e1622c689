// The AI option group: model, temperature, statistics and the credentials of
// the four AI services (also read from their usual environment variables).
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "support/options.h"

namespace vantrel::ai_group {

void GetParser(CLI::App& command, CommandLine& line);

// Overlays the "ai" section of config on the command line's values.
AiOptions Extract(const AiArgs& given, const Configuration& config);

}  // namespace vantrel::ai_group
