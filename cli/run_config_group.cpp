#include "cli/run_config_group.h"

#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/run_directory.h"

namespace vantrel::run_config_group {
namespace {

std::string TextOrDefault(const ordered_json& value, const std::string& fallback) {
  auto text = OptionalText(value);
  return text && !text->empty() ? *text : fallback;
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
  if (config.run_id) CheckRunId(*config.run_id);
  config.team = TextOrDefault(ExtractArgThenKey(args, source, "team"), "TEAM");
  return config;
}

}  // namespace vantrel::run_config_group
