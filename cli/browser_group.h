// The browser option group of every command that drives a browser: turns the
// browser options and the `browser_cfg` object of the configuration into the
// BrowserOptions of the session. Building it also sets
// the process-wide browser install folder and creates a missing profile folder.
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <utility>

#include "browser/browser_options.h"
#include "cli/command_line.h"
#include "cli/configuration.h"

namespace vantrel::browser_group {

// The --header values as a name -> value map; later names replace earlier
// ones. Raises ConfigError "Invalid header provided: <value>".
std::map<std::string, std::string> ExtractHeaders(const BrowserArgs& given);

// "x,y" -> (x, y); raises std::invalid_argument on anything else.
std::pair<int, int> ParseDimensions(const std::string& text);

// The group's options; a command that records no video or always runs
// headless leaves out --disable-video or --headless.
struct ParserChoices {
  bool disable_video_option = true;
  bool headless_option = true;
};
void GetParser(CLI::App& command, CommandLine& line, ParserChoices choices = {});

// Overlays the "browser_cfg" section of config on the command line's values.
BrowserOptions Extract(const BrowserArgs& given, const Configuration& config, bool debug);

}  // namespace vantrel::browser_group
