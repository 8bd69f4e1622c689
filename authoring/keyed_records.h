// Files of keyed records (tests files, personas files, tester-profile
// files): a JSON object of key to record. New records get a fresh random
// key, never an existing record's; the file is replaced atomically, so an
// interrupted command leaves the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

inline constexpr int MAX_KEY_DRAWS = 50;

// The file's records; an empty object when the file does not exist or is
// empty. Raises, naming the file, when it is not a JSON object.
ordered_json LoadKeyedRecords(const std::filesystem::path& path,
                              const std::string& what = "Records file");

// Adds record under its "key", redrawing the key (at most MAX_KEY_DRAWS
// times) while records holds it; the record's "key" follows. Returns the
// key used, or nothing when every draw was taken (records unchanged).
std::optional<std::string> AddUnderFreshKey(ordered_json& records, ordered_json record);

// Writes value (indent 4) to a temporary file beside path, then renames it
// over path.
void WriteJsonFileAtomically(const std::filesystem::path& path, const ordered_json& value);

}  // namespace vantrel
