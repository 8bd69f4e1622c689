// The AI option group: model, temperature, statistics and the credentials of
// the four AI services (also read from their usual environment variables).
#pragma once

#include <CLI/CLI.hpp>

#include "cli/args.h"
#include "support/options.h"

namespace vantrel::ai_group {

void GetParser(CLI::App& command, Args& args);

// source is the whole configuration; the group reads its "ai" object.
AiOptions Extract(const Args& args, const ordered_json& source);

}  // namespace vantrel::ai_group
