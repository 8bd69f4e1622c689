/*
 * Stamps the current UTC time under a key in a run folder's meta.json, warning instead of failing
 * when the record cannot be read or written.
 */
#include "support/run_meta_stamp.h"

#include <system_error>

#include "support/json_write.h"
#include "support/time_util.h"

namespace vantrel {

void StampRunMeta(const std::filesystem::path& run_dir, const std::string& key, Log& log) {
  const std::filesystem::path path = run_dir / META_FILE;
  std::error_code error;
  // With no file there is no stamp and no warning.
  if (!std::filesystem::is_regular_file(path, error)) return;
  try {
    ordered_json meta = ReadJsonFile(path);
    if (!meta.is_object()) throw Error(path.string() + " does not hold a JSON object");
    meta[key] = UtcNowSeconds();
    WriteJsonFile(path, meta);
  } catch (const std::exception& failure) {
    log.Warn("WARNING: " + key + " was not recorded in the run's meta record: " + failure.what());
  }
}

}  // namespace vantrel
