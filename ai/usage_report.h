// The two forms of the AI spend ledger: the usage.json record of a run
// folder and the aligned table that --print-ai-stats prints. Both price
// each phase and model from the ledger's price table; a model the table
// does not know shows its tokens without a cost.
#pragma once

#include <filesystem>
#include <string>

#include "ai/usage_ledger.h"
#include "support/json.h"

namespace vantrel {

// How the command that wrote the ledger ended.
enum class RunEnd { kCompleted, kFailed, kInterrupted };

ordered_json UsageRecord(const UsageLedger& ledger, RunEnd end);

// Header row, one row per phase and model, a totals row, and a line on the
// prices' date and source.
std::string UsageTable(const UsageLedger& ledger);

// Writes UsageRecord into run_dir/usage.json whole: a temporary file first,
// then renamed over the old one.
void WriteUsageFile(const std::filesystem::path& run_dir, const UsageLedger& ledger, RunEnd end);

}  // namespace vantrel
