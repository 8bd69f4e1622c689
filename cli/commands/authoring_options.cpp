#include "cli/commands/authoring_options.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "authoring/generate.h"
#include "cli/precedence.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/time_util.h"

namespace vantrel::authoring_options {

namespace fs = std::filesystem;

namespace {

constexpr int DEFAULT_MAX_ACTIONS = 20;

long long IntegerOr(const ordered_json& value, long long fallback) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number()) return static_cast<long long>(value.get<double>());
  return fallback;
}

}  // namespace

void AddRecordOptions(OptionBuilder& options, const std::string& what,
                      const std::string& out_file_default) {
  options.Value("--app-name", "Application name the " + what + " belongs to (default: not-set).");
  options.Value("--label", "Page label the " + what + " belongs to (default: not-set).");
  options.Value("--custom-prompt",
                "Additional meta prompting for AI prompt.  Last text in prompt.");
  options.Value("--global-prompt", "Additional meta prompting for AI prompt.");
  options.Value("--data-dir", "A root directory for storing data (default: \"" +
                                  DefaultDataPath().string() + "\")");
  options.Value("--metadata-file", "Path to the JSON file containing additional metadata to add.");
  options.Value("--out-file",
                "JSON file to add the " + what + " to (default: " + out_file_default + ")");
}

std::string TextSetting(const Args& args, const ordered_json& cfg, const std::string& key,
                        const std::string& default_value) {
  auto value = OptionalText(ExtractArgThenKey(args, cfg, key));
  return value && !value->empty() ? *value : default_value;
}

fs::path DataDir(const Args& args, const ordered_json& cfg) {
  auto given = OptionalText(ExtractArgThenKey(args, cfg, "data_dir"));
  fs::path data_dir =
      given && !given->empty() ? fs::absolute(*given).lexically_normal() : DefaultDataPath();
  std::error_code error;
  if (fs::exists(data_dir, error) && !fs::is_directory(data_dir, error)) {
    throw Error("Data dir already exists and is not a directory: " + data_dir.string());
  }
  return data_dir;
}

fs::path OutFile(const Args& args, const fs::path& default_file) {
  auto given = OptionalText(args.Value("out_file"));
  fs::path out_file =
      given && !given->empty() ? fs::absolute(*given).lexically_normal() : default_file;
  std::error_code error;
  if (fs::exists(out_file, error) && !fs::is_regular_file(out_file, error)) {
    throw Error("Output file exists, but it is not a file: " + out_file.string());
  }
  if (out_file.extension() != ".json") {
    throw Error("Invalid output file provided; requires .json file output: " + out_file.string());
  }
  fs::create_directories(out_file.parent_path());
  return out_file;
}

ordered_json Metadata(const Args& args, const std::string& app_name, const std::string& label) {
  ordered_json metadata = ordered_json::object();
  auto given = OptionalText(args.Value("metadata_file"));
  if (given && !given->empty()) {
    fs::path path = fs::absolute(*given).lexically_normal();
    std::error_code error;
    if (!fs::exists(path, error)) throw Error("Metadata JSON file provided but not found.");
    if (!fs::is_regular_file(path, error))
      throw Error("Metadata JSON file provided but is not a file.");
    if (fs::file_size(path, error) > 0) {
      ordered_json loaded;
      try {
        loaded = ReadJsonFile(path);
      } catch (const JsonFileError& failure) {
        throw Error("Metadata JSON file is not valid JSON: " + path.string() + "\n" +
                    failure.detail());
      }
      if (!loaded.is_null() && !loaded.is_object()) {
        throw Error("Metadata JSON file does not hold a JSON object: " + path.string());
      }
      if (loaded.is_object()) metadata = std::move(loaded);
    }
  }
  metadata["app_name"] = app_name;
  metadata["label"] = label;
  const double now = UtcNowSeconds();
  if (!metadata.contains("create_at")) metadata["create_at"] = now;
  if (!metadata.contains("last_update")) metadata["last_update"] = now;
  return metadata;
}

int ClampMaxActions(const ordered_json& value) {
  long long count = IntegerOr(value, DEFAULT_MAX_ACTIONS);
  return count < 1 ? DEFAULT_MAX_ACTIONS
                   : static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max()));
}

int ClampMaxTests(const ordered_json& value) {
  long long count = IntegerOr(value, DEFAULT_MAX_TESTS);
  return count < 1 ? DEFAULT_MAX_TESTS : CappedMaxTests(count);
}

int CappedMaxTests(long long count) {
  if (count <= MAX_TESTS_CAP) return static_cast<int>(count);
  std::cerr << "Note: --max-tests " << count << " is capped at " << MAX_TESTS_CAP << "."
            << std::endl;
  return MAX_TESTS_CAP;
}

}  // namespace vantrel::authoring_options
