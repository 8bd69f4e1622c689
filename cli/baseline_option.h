// --baseline (configuration key baseline), shared by `sc`, `static-checks`
// and `report`: the earlier run whose findings and tests this run's are
// compared with, named by its folder or by its run id under the data folder.
#pragma once

#include <filesystem>
#include <optional>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"

namespace vantrel {

void AddBaselineOption(OptionBinder& options, CiResultsArgs& ci);

// The baseline's folder (absolute), or nothing when none is given. Raises
// ConfigError "Baseline run not found: ..." when the value names neither a
// folder nor a run id of data_dir.
std::optional<std::filesystem::path> BaselineFolder(const CiResultsArgs& given,
                                                    const Configuration& config,
                                                    const std::filesystem::path& data_dir);

}  // namespace vantrel
