// The run-config option group: application, label, prompts, data directory
// and run id of the commands that work on a run directory.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "support/options.h"

namespace vantrel::run_config_group {

void GetParser(CLI::App& command, CommandLine& line, const std::filesystem::path& default_data_dir);

// --workers, for the commands that run tests in the browser.
void AddWorkersOption(CLI::App& command, CommandLine& line);

// How many tests run at once: --workers, else the key workers of config,
// else DEFAULT_TEST_WORKERS. Raises Error for a value that is no integer
// from 1 to MAX_TEST_WORKERS.
int Workers(const RunArgs& given, const Configuration& config);
inline constexpr int MAX_TEST_WORKERS = 16;

// Reads the keys from the top level of config (the team from the base
// group's --team); empty texts for app_name, data_dir, label and team give
// their defaults; data_dir is made absolute.
RunOptions Extract(const CommandLine& line, const std::filesystem::path& default_data_dir,
                   const Configuration& config);

}  // namespace vantrel::run_config_group
