// The two forms in which JSON leaves the program: files (indent 4, non-ASCII
// as \u escapes) and prompt text (one line, ", " and ": " separators,
// non-ASCII kept). Keys stay in insertion order unless sorting is asked for.
#pragma once

#include <filesystem>
#include <string>

#include "support/json.h"

namespace vantrel {

std::string ToFileJson(const ordered_json& value);
std::string ToPromptJson(const ordered_json& value, bool sort_keys = false);

// Writes ToFileJson(value) to path (UTF-8, replacing any existing file).
void WriteJsonFile(const std::filesystem::path& path, const ordered_json& value);

// Reads a JSON file keeping its key order; raises nlohmann's parse error.
ordered_json ReadJsonFile(const std::filesystem::path& path);

}  // namespace vantrel
