/*
 * Writes, stamps and reads the run's meta.json at the path Meta() gives. StartMeta creates the
 * record, Stamp rewrites it with one key set to now, and ReadMeta only reads.
 */
#include "support/run_folder.h"

#include <system_error>

#include "support/errors.h"
#include "support/json_write.h"
#include "support/time_util.h"
#include "support/version.h"

namespace vantrel {

void RunFolder::StartMeta(const RunOptions& run, const std::string& team) const {
  // The clock is read once, so created and last_updated hold the same value.
  const double now = UtcNowSeconds();
  ordered_json meta = ordered_json::object();
  meta["app_name"] = run.app_name;
  meta["label"] = run.label;
  // A run without an id still gets the key, holding null.
  meta["run_id"] = run.run_id ? ordered_json(*run.run_id) : ordered_json(nullptr);
  meta["team"] = team;
  meta["version"] = VERSION;
  meta["created"] = now;
  meta["last_updated"] = now;
  meta[meta_stamp::SCRAPE] = nullptr;
  WriteJsonFile(Meta(), meta);
}

std::optional<ordered_json> RunFolder::Stamp(const std::string& key, Log& log) const {
  std::error_code error;
  // A missing file, or one whose kind cannot be checked, gives no stamp and no warning.
  if (!std::filesystem::is_regular_file(Meta(), error)) return std::nullopt;
  try {
    ordered_json meta = ReadJsonFile(Meta());
    if (!meta.is_object()) throw Error(Meta().string() + " does not hold a JSON object");
    // An existing key keeps its place in the ordered object, and a new key goes at the end.
    meta[key] = UtcNowSeconds();
    WriteJsonFile(Meta(), meta);
    return meta;
  } catch (const std::exception& failure) {
    log.Warn("WARNING: " + key + " was not recorded in the run's meta record: " + failure.what());
    return std::nullopt;
  }
}

std::optional<ordered_json> RunFolder::ReadMeta() const {
  std::error_code error;
  if (!std::filesystem::is_regular_file(Meta(), error)) return std::nullopt;
  try {
    ordered_json meta = ReadJsonFile(Meta());
    if (meta.is_object()) return meta;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::string FolderLine(const std::filesystem::path& run_dir) {
  return "Run folder: " + std::filesystem::absolute(run_dir).lexically_normal().string();
}

}  // namespace vantrel
