// Files of keyed records (tests files, personas files, tester-profile
// files): a JSON object of key to record. New records get a fresh random
// key, never an existing record's. Writers use WriteJsonFile, which
// replaces the file whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// Adds records (a JSON list) to the file (AddUnderFreshKey each) under a lock held while
// it is read and written again, so that commands adding to one file at once
// keep every record: the file is read here afresh (a command checks it
// early with LoadKeyedRecords). The key of each record, in order; nothing
// for one whose every key draw was taken.
std::vector<std::optional<std::string>> AddToRecordsFile(const std::filesystem::path& path,
                                                         ordered_json records,
                                                         const std::string& what);

}  // namespace vantrel
