// The run-config option group: application, label, prompts, data directory
// and run id of the commands that work on a run directory.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli/args.h"
#include "support/options.h"

namespace vantrel::run_config_group {

void GetParser(CLI::App& command, Args& args, const std::filesystem::path& default_data_dir);

// --workers, for the commands that run tests in the browser.
void AddWorkersOption(CLI::App& command, Args& args);

// How many tests run at once: --workers, else the key workers of source,
// else DEFAULT_TEST_WORKERS. Raises Error for a value that is no integer
// from 1 to MAX_TEST_WORKERS.
int Workers(const Args& args, const ordered_json& source);
inline constexpr int MAX_TEST_WORKERS = 16;

// Reads the keys from the top level of source; empty texts for app_name,
// data_dir, label and team give their defaults; data_dir is made absolute.
RunOptions Extract(const Args& args, const std::filesystem::path& default_data_dir,
                   const ordered_json& source);

}  // namespace vantrel::run_config_group
