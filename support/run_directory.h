// Where a run keeps its files, and the ids and folders of new runs. `sc` runs live under
// data_dir/team/app_name/<start time>[:run_id]/pages/label; the phase
// commands address a run as data_dir/run_id.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "support/options.h"

namespace vantrel {

// The folder of an `sc` run of run's data folder, team, application, run id
// and label, started at start_time ("%Y%m%d_%H%M%S" local).
std::filesystem::path ScRunDirectory(const RunOptions& run, const std::string& start_time);

// The folder above an `sc` run's pages/: data_dir/team/app_name/<start
// time>[:run_id], a site run's own folder.
std::filesystem::path ScSiteDirectory(const RunOptions& run, const std::string& start_time);

// The folder of a phase command's run: data_dir/run_id (run_id may hold
// several levels).
std::filesystem::path PhaseRunDirectory(const std::filesystem::path& data_dir,
                                        const std::string& run_id);

// Raises a clear error for a run id that would leave the data folder or break
// the lines it is printed on: absolute, a ".." level, or a control character.
// Several levels ("nightly/r2") are fine.
void CheckRunId(const std::string& run_id);

// Creates folder's parents, then folder itself with a call that fails when it
// exists, so of two runs started together exactly one gets it. The loser gets
// "Output directory already exists: <folder>"; returns false only then when
// fail_if_exists is false (so a caller can draw another id).
bool CreateNewRunDirectory(const std::filesystem::path& folder, bool fail_if_exists = true);

// The run id (given, or newly drawn when none or empty) and its folder
// data_dir/run_id, created with its parents so that of two runs with the same
// id exactly one gets it; the other gets "Output directory already exists:
// <folder>". A drawn id is redrawn while its folder is taken.
std::pair<std::string, std::filesystem::path> NewRunFolder(const std::filesystem::path& data_dir,
                                                           const std::optional<std::string>& given);

}  // namespace vantrel
