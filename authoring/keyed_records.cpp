/*
 * Reads and extends JSON files that map keys to records. AddToRecordsFile holds the file's lock
 * across the load, the adds through AddUnderFreshKey and the write, so the content it replaces is
 * the content it read.
 */
#include "authoring/keyed_records.h"

#include <system_error>

#include "support/errors.h"
#include "support/file_lock.h"
#include "support/json_write.h"
#include "support/short_id.h"

namespace vantrel {

ordered_json LoadKeyedRecords(const std::filesystem::path& path, const std::string& what) {
  std::error_code error;
  // A missing or zero-byte file counts as holding no records, so the first add can create it.
  if (!std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0) {
    return ordered_json::object();
  }
  ordered_json records;
  try {
    records = ReadJsonFile(path);
  } catch (const JsonFileError& failure) {
    throw Error(what + " is not valid JSON: " + path.string() + "\n" + failure.detail());
  }
  if (!records.is_object())
    throw Error(what + " does not hold a JSON object of key to record: " + path.string());
  return records;
}

std::optional<std::string> AddUnderFreshKey(ordered_json& records, ordered_json record) {
  std::string key =
      record.contains("key") && record["key"].is_string() ? record["key"].get<std::string>() : "";
  // A non-empty caller key that is not yet taken is kept. Otherwise at most MAX_KEY_DRAWS new ids
  // are drawn (draws 0 to 49 for 50) before giving up.
  for (int draw = 0; key.empty() || records.contains(key); ++draw) {
    if (draw == MAX_KEY_DRAWS) return std::nullopt;
    key = NewShortId();
  }
  record["key"] = key;
  records[key] = std::move(record);
  return key;
}

std::vector<std::optional<std::string>> AddToRecordsFile(const std::filesystem::path& path,
                                                         ordered_json records,
                                                         const std::string& what) {
  const FileLock lock = FileLock::Wait(LockFileOf(path));
  ordered_json file = LoadKeyedRecords(path, what);
  std::vector<std::optional<std::string>> keys;
  // A record that got no key is left out of the file, and the others are still written.
  for (auto& record : records) keys.push_back(AddUnderFreshKey(file, std::move(record)));
  WriteJsonFile(path, file);
  return keys;
}

}  // namespace vantrel
