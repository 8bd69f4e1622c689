// Where a run keeps its files. `sc` runs live under
// data_dir/team/app_name/<start time>[:run_id]/pages/label; the phase
// commands address a run as data_dir/run_id.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

// The folder of an `sc` run started at start_time ("%Y%m%d_%H%M%S" local).
std::filesystem::path ScRunDirectory(const std::filesystem::path& data_dir,
                                     const std::string& team, const std::string& app_name,
                                     const std::string& start_time,
                                     const std::optional<std::string>& run_id,
                                     const std::string& label);

// The folder of a phase command's run: data_dir/run_id (run_id may hold
// several levels).
std::filesystem::path PhaseRunDirectory(const std::filesystem::path& data_dir,
                                        const std::string& run_id);

}  // namespace vantrel
