#include "support/run_directory.h"

#include <system_error>

#include "support/errors.h"
#include "support/short_id.h"

namespace vantrel {
namespace {

// Draws of a generated run id until one whose folder is free.
constexpr int MAX_RUN_ID_DRAWS = 50;

}  // namespace

std::filesystem::path ScRunDirectory(const RunOptions& run, const std::string& start_time) {
  return ScSiteDirectory(run, start_time) / "pages" / run.label;
}

std::filesystem::path ScSiteDirectory(const RunOptions& run, const std::string& start_time) {
  std::string time_level = run.run_id ? start_time + ":" + *run.run_id : start_time;
  return run.data_dir / run.team / run.app_name / time_level;
}

std::filesystem::path PhaseRunDirectory(const std::filesystem::path& data_dir,
                                        const std::string& run_id) {
  return data_dir / run_id;
}

void CheckRunId(const std::string& run_id) {
  for (unsigned char c : run_id) {
    if (c < 0x20 || c == 0x7F) {
      // Not echoed: a line break in it would split the message too.
      throw Error("Invalid run id: it must not hold control characters such as line breaks.");
    }
  }
  const std::filesystem::path path(run_id);
  if (path.has_root_path()) {
    throw Error("Invalid run id (must be relative to the data folder): " + run_id);
  }
  for (const auto& level : path) {
    if (level == "..") throw Error("Invalid run id (must not hold a \"..\" level): " + run_id);
  }
}

bool CreateNewRunDirectory(const std::filesystem::path& folder, bool fail_if_exists) {
  if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path());
  // create_directory reports an existing directory as "not created" without
  // an error, and one that exists as a file as an error; both mean taken.
  std::error_code error;
  const bool created = std::filesystem::create_directory(folder, error);
  if (created) return true;
  if (error && error != std::errc::file_exists) {
    throw std::filesystem::filesystem_error("Cannot create the run folder", folder, error);
  }
  if (fail_if_exists) throw Error("Output directory already exists: " + folder.string());
  return false;
}

std::pair<std::string, std::filesystem::path> NewRunFolder(
    const std::filesystem::path& data_dir, const std::optional<std::string>& given) {
  if (given && !given->empty()) {
    std::filesystem::path folder = PhaseRunDirectory(data_dir, *given);
    CreateNewRunDirectory(folder);
    return {*given, folder};
  }
  // The last draw raises when its folder is taken too.
  for (int draw = 1;; ++draw) {
    std::string run_id = NewShortId();
    std::filesystem::path folder = PhaseRunDirectory(data_dir, run_id);
    if (CreateNewRunDirectory(folder, draw == MAX_RUN_ID_DRAWS)) return {run_id, folder};
  }
}

}  // namespace vantrel
