// The meta record of a run (meta.json in the run folder): who ran what, with
// which program version, and when each phase ended. Keys keep the order in
// which they are added, which is the file's format.
#pragma once

#include <filesystem>
#include <string>

#include "support/json.h"
#include "support/options.h"
#include "support/run_meta_stamp.h"

namespace vantrel {

// app_name, label, run_id (null when none), team, version, created and
// last_updated (both now, UTC seconds) and scrape_time (null).
ordered_json NewRunMeta(const RunOptions& run_cfg, const std::string& team);

// Writes out_dir/meta.json (indent 4), replacing an earlier one.
void WriteRunMeta(const std::filesystem::path& out_dir, const ordered_json& meta);

}  // namespace vantrel
