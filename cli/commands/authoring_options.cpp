/*
 * Turns the shared authoring options into checked settings. The Add… functions bind command-line
 * options into a CommandLine, and the remaining functions read them back after parsing, preferring
 * the command-line value over the configuration file (through Choose) and otherwise using a
 * default. Paths become absolute and normalized, and are checked against what already exists on
 * disk before any folder is created. Counts are read leniently and then clamped into a usable
 * range, so a bad number falls back to a default instead of failing the command.
 */
#include "cli/commands/authoring_options.h"

#include <algorithm>
#include <iostream>
#include <limits>

#include "authoring/generate.h"
#include "authoring/persona_filter.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/time_util.h"

namespace vantrel::authoring_options {

namespace fs = std::filesystem;

namespace {

// Lenient reading of a count: an integer is returned as is, a floating-point number is truncated
// toward zero (3.9 gives 3, -0.5 gives 0), and anything else (text, null, a missing setting) gives
// fallback.
long long IntegerOr(const ordered_json& value, long long fallback) {
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_number()) return static_cast<long long>(value.get<double>());
  return fallback;
}

}  // namespace

void AddRecordOptions(OptionBinder& options, CommandLine& line, const std::string& what,
                      const std::string& out_file_default) {
  // Every option here binds into line.run or line.authoring, so the values only exist after
  // parsing and are read back through RecordContextOf, DataDir, OutFile and Metadata.
  RunArgs& run = line.run;
  options.Value(run.app_name, "Application name the " + what + " belongs to (default: not-set).");
  options.Value(run.label, "Page label the " + what + " belongs to (default: not-set).");
  options.Value(run.custom_prompt,
                "Additional meta prompting for AI prompt.  Last text in prompt.");
  options.Value(run.global_prompt, "Additional meta prompting for AI prompt.");
  options.Value(run.data_dir, "A root directory for storing data (default: \"" +
                                  DefaultDataPath().string() + "\")");
  options.Value(line.authoring.metadata_file,
                "Path to the JSON file containing additional metadata to add.");
  options.Value(line.authoring.out_file,
                "JSON file to add the " + what + " to (default: " + out_file_default + ")");
}

CLI::Option* AddMaxActionsOption(OptionBinder& options, ScArgs& sc) {
  return options.Value(sc.max_actions, "Maximum number of actions that can be taken (Default: " +
                                           std::to_string(DEFAULT_MAX_ACTIONS) + ")");
}

CLI::Option* AddMaxTestsOption(OptionBinder& options, ScArgs& sc) {
  return options.Value(sc.max_tests, "Maximum number of tests to generate and execute (default: " +
                                         std::to_string(DEFAULT_MAX_TESTS) +
                                         "; cap: " + std::to_string(MAX_TESTS_CAP) + ")");
}

std::string TextSetting(const Option<std::string>& option, const Configuration& config,
                        const std::string& default_value) {
  // An empty text counts as not given, so an empty --app-name still yields default_value.
  auto value = OptionalText(Choose(option, config));
  return value && !value->empty() ? *value : default_value;
}

RecordContext RecordContextOf(const RunArgs& given, const Configuration& config) {
  // Only app_name and label fall back to NOT_SET; the two prompts stay empty optionals when
  // neither the command line nor the configuration has them.
  return {.app_name = TextSetting(given.app_name, config, NOT_SET),
          .label = TextSetting(given.label, config, NOT_SET),
          .custom_prompt = OptionalText(Choose(given.custom_prompt, config)),
          .global_prompt = OptionalText(Choose(given.global_prompt, config))};
}

fs::path DataDir(const RunArgs& given, const Configuration& config) {
  auto folder = OptionalText(Choose(given.data_dir, config));
  // A relative folder is resolved against the current working directory.
  fs::path data_dir =
      folder && !folder->empty() ? fs::absolute(*folder).lexically_normal() : DefaultDataPath();
  std::error_code error;
  // The error_code overloads never throw; if the existence check itself fails it reports false,
  // and the path is returned unchecked.
  if (fs::exists(data_dir, error) && !fs::is_directory(data_dir, error)) {
    throw Error("Data dir already exists and is not a directory: " + data_dir.string());
  }
  return data_dir;
}

fs::path OutFile(const AuthoringArgs& given, const fs::path& default_file) {
  // Only the command-line value is read here; unlike DataDir, the configuration file cannot supply
  // the output file.
  const auto& named = given.out_file.given;
  fs::path out_file =
      named && !named->empty() ? fs::absolute(*named).lexically_normal() : default_file;
  std::error_code error;
  // The type check comes before the extension check, so an existing folder named x.json is
  // reported as "not a file".
  if (fs::exists(out_file, error) && !fs::is_regular_file(out_file, error)) {
    throw Error("Output file exists, but it is not a file: " + out_file.string());
  }
  // The comparison is exact, so "tests.JSON" or a name without an extension ("out") is rejected.
  if (out_file.extension() != ".json") {
    throw Error("Invalid output file provided; requires .json file output: " + out_file.string());
  }
  // Folders are created only after both checks pass, so a rejected name leaves nothing behind.
  // This overload throws filesystem_error if creation fails.
  fs::create_directories(out_file.parent_path());
  return out_file;
}

ordered_json Metadata(const AuthoringArgs& given, const std::string& app_name,
                      const std::string& label) {
  ordered_json metadata = ordered_json::object();
  const auto& file = given.metadata_file.given;
  if (file && !file->empty()) {
    fs::path path = fs::absolute(*file).lexically_normal();
    std::error_code error;
    if (!fs::exists(path, error)) throw Error("Metadata JSON file provided but not found.");
    if (!fs::is_regular_file(path, error))
      throw Error("Metadata JSON file provided but is not a file.");
    // An empty (zero-byte) file is accepted and treated like no file at all.
    if (fs::file_size(path, error) > 0) {
      ordered_json loaded;
      try {
        loaded = ReadJsonFile(path);
      } catch (const JsonFileError& failure) {
        throw Error("Metadata JSON file is not valid JSON: " + path.string() + "\n" +
                    failure.detail());
      }
      // A file holding only JSON null is accepted as an empty object; arrays, numbers and strings
      // are rejected.
      if (!loaded.is_null() && !loaded.is_object()) {
        throw Error("Metadata JSON file does not hold a JSON object: " + path.string());
      }
      if (loaded.is_object()) metadata = std::move(loaded);
    }
  }
  // These two always overwrite whatever the file had, while the timestamps below are kept when the
  // file already has them.
  metadata["app_name"] = app_name;
  metadata["label"] = label;
  const double now = UtcNowSeconds();
  if (!metadata.contains("create_at")) metadata["create_at"] = now;
  if (!metadata.contains("last_update")) metadata["last_update"] = now;
  return metadata;
}

int ClampMaxActions(const ScArgs& given, const Configuration& config) {
  long long count = IntegerOr(Choose(given.max_actions, config), DEFAULT_MAX_ACTIONS);
  // A zero or negative count gives the default, and a count beyond int's range is held at INT_MAX
  // (5000000000 becomes 2147483647) so the cast cannot overflow.
  return count < 1 ? DEFAULT_MAX_ACTIONS
                   : static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max()));
}

int ClampMaxTests(const ScArgs& given, const Configuration& config) {
  long long count = IntegerOr(Choose(given.max_tests, config), DEFAULT_MAX_TESTS);
  // Only counts of 1 or more reach CappedMaxTests, so it never sees zero or a negative value from
  // here.
  return count < 1 ? DEFAULT_MAX_TESTS : CappedMaxTests(count);
}

int CappedMaxTests(long long count) {
  if (count <= MAX_TESTS_CAP) return static_cast<int>(count);
  // std::endl flushes the note at once, before the long-running work starts.
  std::cerr << "Note: --max-tests " << count << " is capped at " << MAX_TESTS_CAP << "."
            << std::endl;
  return MAX_TESTS_CAP;
}

}  // namespace vantrel::authoring_options
