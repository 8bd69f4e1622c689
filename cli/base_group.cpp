/*
 * Registers the base options and turns their parsed values into BaseOptions. Extract loads the
 * --cfg file first, because the Configuration built from it is what Choose consults for quiet and
 * team. debug and print come from the command line alone.
 */
#include "cli/base_group.h"

#include <filesystem>
#include <fstream>

#include "cli/configuration.h"
#include "support/errors.h"
#include "support/json_depth.h"

namespace vantrel::base_group {
namespace {

ordered_json LoadConfigFile(const std::string& given_path) {
  namespace fs = std::filesystem;
  // Made absolute and normalised so that messages show one full path; "./a/../cfg.json" becomes
  // the current directory joined with "cfg.json".
  fs::path path = fs::absolute(given_path).lexically_normal();
  std::error_code error;
  // In its error_code form, a path that cannot be inspected counts as not a file instead of
  // throwing filesystem_error.
  if (!fs::is_regular_file(path, error)) {
    throw ConfigError("JSON configuration file provided but does not exist or not a file: " +
                      path.string());
  }
  std::ifstream file(path, std::ios::binary);
  try {
    ordered_json cfg = ParseJson(file, path.string());
    if (!cfg.is_object()) throw ConfigError("not an object");
    return cfg;
  } catch (const std::exception& failure) {
    throw ConfigError("JSON configuration file is not a valid JSON object: " + path.string() +
                      " (" + failure.what() + ")");
  }
}

}  // namespace

void GetParser(CLI::App& command, CommandLine& line) {
  OptionBinder options(command, line.known);
  BaseArgs& base = line.base;
  options.Value(base.cfg, "Path to JSON file containing configuration for this run.");
  options.Flag(base.debug, "Prints additional logging information.");
  options.Flag(base.print, "Prints logging information to the console in addition to log file.");
  options.Flag(base.quiet, "Shows no progress on standard error.");
  options.Value(base.team, "Team identifier used to organise results (default: \"" +
                               std::string(DEFAULT_TEAM) + "\")");
}

BaseOptions Extract(const CommandLine& line) {
  const BaseArgs& given = line.base;
  BaseOptions base;
  if (given.cfg.given) base.cfg = LoadConfigFile(*given.cfg.given);
  const Configuration config(base.cfg);
  base.debug = given.debug.On();
  base.print = given.print.On();
  base.quiet = IsTrue(Choose(given.quiet, config));
  auto team = OptionalText(Choose(given.team, config));
  // An empty team text leaves base.team as it was, just like a missing one.
  if (team && !team->empty()) base.team = *team;
  return base;
}

}  // namespace vantrel::base_group
