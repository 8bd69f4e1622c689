// The test-phase options of the commands that run tests in the browser
// (dynamic-checks, custom-tests), built from their option records in one
// place.
#pragma once

#include <filesystem>

#include "ai/ai_context.h"
#include "cli/commands/setup_source.h"
#include "pipeline/execution_phase.h"
#include "support/options.h"

namespace vantrel {

TestPhaseOptions TestPhaseOptionsOf(const BrowserOptions& browser_cfg, const RunOptions& run_cfg,
                                    const std::filesystem::path& run_dir, int max_actions,
                                    int workers, const SetupSource& setup, const AiContext& ai);

}  // namespace vantrel
