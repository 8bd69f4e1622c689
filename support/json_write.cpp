#include "support/json_write.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "support/errors.h"
#include "support/file_write.h"
#include "support/json_depth.h"

namespace vantrel {
namespace {

constexpr auto REPLACE_INVALID_UTF8 = ordered_json::error_handler_t::replace;

void AppendPrompt(const ordered_json& value, bool sort_keys, std::string& out) {
  if (value.is_object()) {
    std::vector<const ordered_json::object_t::value_type*> items;
    for (const auto& item : value.get_ref<const ordered_json::object_t&>()) items.push_back(&item);
    if (sort_keys) {
      std::stable_sort(items.begin(), items.end(),
                       [](auto* a, auto* b) { return a->first < b->first; });
    }
    out += '{';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ", ";
      out += ordered_json(items[i]->first).dump(-1, ' ', false, REPLACE_INVALID_UTF8);
      out += ": ";
      AppendPrompt(items[i]->second, sort_keys, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) out += ", ";
      AppendPrompt(value[i], sort_keys, out);
    }
    out += ']';
  } else {
    out += value.dump(-1, ' ', false, REPLACE_INVALID_UTF8);
  }
}

}  // namespace

std::string ToFileJson(const ordered_json& value) {
  return value.dump(4, ' ', true, REPLACE_INVALID_UTF8);
}

std::string ToPromptJson(const ordered_json& value, bool sort_keys) {
  std::string out;
  AppendPrompt(value, sort_keys, out);
  return out;
}

std::string PromptText(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : ToPromptJson(value);
}

void WriteJsonFile(const std::filesystem::path& path, const ordered_json& value) {
  WriteFileAtomically(path, ToFileJson(value));
}

JsonFileError::JsonFileError(const std::filesystem::path& path, std::string detail)
    : Error(path.string() + " is not valid JSON: " + detail), detail_(std::move(detail)) {}

ordered_json ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Failed to open JSON file: " + path.string());
  try {
    return ParseJson(file, path.string());
  } catch (const ordered_json::exception& failure) {
    // The parser's text starts with its own tag ("[json.exception.parse_error.101] ").
    std::string detail = failure.what();
    if (detail.starts_with("[json.exception.")) {
      if (auto end = detail.find("] "); end != std::string::npos) detail.erase(0, end + 2);
    }
    throw JsonFileError(path, std::move(detail));
  }
}

ordered_json ReadJsonFileOrNull(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  try {
    return ReadJsonFile(path);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace vantrel
