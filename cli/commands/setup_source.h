// Where the setup script of a browser command comes from: the setup prompt
// or the setup-script file of the command line or the configuration.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"

namespace vantrel {

// A given prompt wins over a file, which is then not looked at.
struct SetupSource {
  std::optional<std::string> prompt;
  std::optional<std::filesystem::path> file_path;  // absolute, an existing file
};

// Raises "Setup script file path was provided but does not exists: " or
// "... and exists, but is not a file: " with the absolute path.
SetupSource SetupSourceOf(const ScArgs& given, const Configuration& config);

// --setup-script-file and --setup-prompt, for the commands that set up the
// browser before their work.
void AddSetupOptions(OptionBinder& options, ScArgs& sc);

}  // namespace vantrel
