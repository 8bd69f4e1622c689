#include "cli/run_config_group.h"

#include <filesystem>
#include <optional>
#include <string>

#include "agent/test_worker.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/errors.h"
#include "support/run_directory.h"

namespace vantrel::run_config_group {
namespace {

std::string TextOrDefault(const ordered_json& value, const std::string& fallback) {
  auto text = OptionalText(value);
  return text && !text->empty() ? *text : fallback;
}

// The folder a run printed ("Run folder: ..."), absolute or relative to the
// working folder, is its handle too when it lies inside the data folder: it
// becomes the id relative to that folder. Anything else is kept as given.
std::string RunIdOfFolder(const std::string& run_id, const std::filesystem::path& data_dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::path(run_id).is_relative() && fs::is_directory(data_dir / run_id, error)) return run_id;
  const fs::path folder = fs::weakly_canonical(fs::absolute(run_id), error);
  if (error || !fs::is_directory(folder, error)) return run_id;
  const fs::path inside = folder.lexically_relative(fs::weakly_canonical(data_dir, error));
  if (error || inside.empty() || inside == "." || *inside.begin() == "..") return run_id;
  return inside.string();
}

}  // namespace

void AddWorkersOption(CLI::App& command, Args& args) {
  OptionBuilder options(command, args);
  options
      .Value("--workers",
             "How many tests run at once, each in a browser context of its own (default: " +
                 std::to_string(DEFAULT_TEST_WORKERS) +
                 "; 1 runs them one after another, in "
                 "order; at most " +
                 std::to_string(MAX_TEST_WORKERS) + ").",
             ValueKind::kInteger)
      ->check(CLI::Range(1, MAX_TEST_WORKERS));
}

int Workers(const Args& args, const ordered_json& source) {
  const ordered_json value = ExtractArgThenKey(args, source, "workers");
  if (value.is_null()) return DEFAULT_TEST_WORKERS;
  std::optional<long long> count;
  if (value.is_number_integer()) count = value.get<long long>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    std::size_t used = 0;
    try {
      count = std::stoll(text, &used);
    } catch (const std::exception&) {
      // Not a number: refused below.
    }
    if (used != text.size()) count.reset();
  }
  if (!count || *count < 1 || *count > MAX_TEST_WORKERS) {
    throw Error("Workers must be an integer from 1 to " + std::to_string(MAX_TEST_WORKERS) +
                "; found: " + value.dump());
  }
  return static_cast<int>(*count);
}

void GetParser(CLI::App& command, Args& args, const std::filesystem::path& default_data_dir) {
  OptionBuilder options(command, args);
  options.Value("--app-name", "Name of the application being tested (default: \"APP\")");
  options.Value("--custom-prompt", "A custom prompt to guide AI testing agents in this phase.");
  options.Value("--data-dir", "A root directory for storing data (default: \"" +
                                  default_data_dir.string() + "\")");
  options.Value("--global-prompt", "A custom prompt to guide AI agents across phases.");
  options.Value("--label", "Label for the page(s) being tested (default: \"HOME\")");
  options.Value("--run-id", "An id used to relate data across multiple phases.");
}

RunOptions Extract(const Args& args, const std::filesystem::path& default_data_dir,
                   const ordered_json& source) {
  RunOptions config;
  config.app_name = TextOrDefault(ExtractArgThenKey(args, source, "app_name"), "APP");
  config.custom_prompt = OptionalText(ExtractArgThenKey(args, source, "custom_prompt"));
  config.data_dir =
      std::filesystem::absolute(
          TextOrDefault(ExtractArgThenKey(args, source, "data_dir"), default_data_dir.string()))
          .lexically_normal();
  config.global_prompt = OptionalText(ExtractArgThenKey(args, source, "global_prompt"));
  config.label = TextOrDefault(ExtractArgThenKey(args, source, "label"), "HOME");
  config.run_id = OptionalText(ExtractArgThenKey(args, source, "run_id"));
  if (config.run_id) {
    config.run_id = RunIdOfFolder(*config.run_id, config.data_dir);
    CheckRunId(*config.run_id);
  }
  config.team = TextOrDefault(ExtractArgThenKey(args, source, "team"), "TEAM");
  return config;
}

}  // namespace vantrel::run_config_group
