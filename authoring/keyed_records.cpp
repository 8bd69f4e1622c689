#include "authoring/keyed_records.h"

#include <fstream>
#include <system_error>

#include "support/errors.h"
#include "support/json_write.h"
#include "support/short_id.h"

namespace vantrel {

ordered_json LoadKeyedRecords(const std::filesystem::path& path, const std::string& what) {
  std::error_code error;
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
  for (int draw = 0; key.empty() || records.contains(key); ++draw) {
    if (draw == MAX_KEY_DRAWS) return std::nullopt;
    key = NewShortId();
  }
  record["key"] = key;
  records[key] = std::move(record);
  return key;
}

void WriteJsonFileAtomically(const std::filesystem::path& path, const ordered_json& value) {
  const std::filesystem::path temporary =
      path.parent_path() / ("." + path.filename().string() + "." + NewShortId() + ".tmp");
  try {
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << ToFileJson(value);
      file.close();
      if (!file) throw Error("Failed to write " + temporary.string());
    }
    std::filesystem::rename(temporary, path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

}  // namespace vantrel
