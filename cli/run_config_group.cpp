#include "cli/run_config_group.h"

#include <filesystem>

#include "cli/option_builder.h"
#include "cli/precedence.h"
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

RunConfig Extract(const Args& args, const std::filesystem::path& default_data_dir,
                  const ordered_json& source) {
  RunConfig config;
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
