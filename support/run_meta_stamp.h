// The run's meta record file (meta.json in the run folder) and the one way a
// phase stamps the time it ended into it.
#pragma once

#include <filesystem>
#include <string>

#include "support/log.h"

namespace vantrel {

inline constexpr const char* META_FILE = "meta.json";

// Sets key to the current UTC time in run_dir/meta.json. A run without
// meta.json has no record to stamp. One that cannot be read as a JSON
// object, or cannot be written, stays as it was, with a warning naming it:
// the stamp is bookkeeping, and the phase's results are written already.
void StampRunMeta(const std::filesystem::path& run_dir, const std::string& key, Log& log);

}  // namespace vantrel
