// The two forms in which JSON leaves the program: files (indent 4, non-ASCII
// as \u escapes) and prompt text (one line, ", " and ": " separators,
// non-ASCII kept). Keys stay in insertion order unless sorting is asked for.
#pragma once

#include <filesystem>
#include <string>

#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

std::string ToFileJson(const ordered_json& value);
std::string ToPromptJson(const ordered_json& value, bool sort_keys = false);

// A text as it is, any other value as prompt JSON.
std::string PromptText(const ordered_json& value);

// Writes ToFileJson(value) to path (UTF-8, replacing any existing file).
void WriteJsonFile(const std::filesystem::path& path, const ordered_json& value);

// A file that could not be read as JSON. The message names the file and
// what is wrong ("<path> is not valid JSON: parse error at line 3, column
// 7: ..."); detail() is the parser's part alone, for callers that word the
// message themselves.
class JsonFileError : public Error {
 public:
  JsonFileError(const std::filesystem::path& path, std::string detail);
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

// Reads a JSON file keeping its key order. Raises an Error naming the file
// when it cannot be opened, and JsonFileError when it does not hold one JSON
// value (a run file cut short, for instance).
ordered_json ReadJsonFile(const std::filesystem::path& path);

// The file's JSON value, or null when there is no such file or it does not
// hold one: for records whose loss costs only their part of a page.
ordered_json ReadJsonFileOrNull(const std::filesystem::path& path);

}  // namespace vantrel
