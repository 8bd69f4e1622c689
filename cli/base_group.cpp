#include "cli/base_group.h"

#include <filesystem>
#include <fstream>

#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/errors.h"

namespace vantrel::base_group {
namespace {

ordered_json LoadConfigFile(const std::string& given_path) {
  namespace fs = std::filesystem;
  fs::path path = fs::absolute(given_path).lexically_normal();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw ConfigError("JSON configuration file provided but does not exist or not a file: " +
                      path.string());
  }
  std::ifstream file(path, std::ios::binary);
  try {
    ordered_json cfg = ordered_json::parse(file);
    if (!cfg.is_object()) throw ConfigError("not an object");
    return cfg;
  } catch (const std::exception& failure) {
    throw ConfigError("JSON configuration file is not a valid JSON object: " + path.string() +
                      " (" + failure.what() + ")");
  }
}

}  // namespace

void GetParser(CLI::App& command, Args& args) {
  OptionBuilder options(command, args);
  options.Value("--cfg", "Path to JSON file containing configuration for this run.");
  options.Flag("--debug", "Prints additional logging information.");
  options.Flag("--print", "Prints logging information to the console in addition to log file.");
  options.Flag("--quiet", "Shows no progress on standard error.");
  options.Value("--team", "Team identifier used to organise results (default: \"TEAM\")");
}

BaseOptions Extract(const Args& args) {
  BaseOptions base;
  if (const ordered_json* cfg = args.Given("cfg"))
    base.cfg = LoadConfigFile(cfg->get<std::string>());
  base.debug = args.Flag("debug");
  base.print = args.Flag("print");
  base.quiet = IsTrue(ExtractArgThenKey(args, base.cfg, "quiet"));
  auto team = OptionalText(ExtractArgThenKey(args, base.cfg, "team"));
  if (team && !team->empty()) base.team = *team;
  return base;
}

}  // namespace vantrel::base_group
