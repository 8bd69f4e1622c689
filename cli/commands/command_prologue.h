// What the commands start with, done one way: the opening lines, the saved
// run a phase command works on, the target URL and the settings of the
// command's log. Each command keeps only what differs (its own groups and
// the order it reads them in, which decides which fault is reported first).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/options.h"
#include "support/printing_log.h"

namespace vantrel::command_prologue {

// "Begin <what>." and "Preparing information." on standard output.
void Announce(const std::string& what);

// data_dir/run_id of a saved run. Raises missing_run_id when no run id is
// given and "Path "<data_dir>/<run_id>" not found or not a directory:
// <path>" when its folder is missing.
std::filesystem::path SavedRunFolder(const RunOptions& run, const std::string& missing_run_id);

// The URL to test, with https:// when it has no scheme. Raises missing_url
// as a usage error (ConfigError) when none is given and "Invalid url
// provided: <url>" when it does not parse.
std::string TargetUrl(const std::optional<std::string>& given, const std::string& missing_url);

// A command log: the command's agent and debug switches, every line echoed
// with --print.
FileLogOptions CommandLog(const BaseOptions& base, bool ai_debug = false);

}  // namespace vantrel::command_prologue
