// The program's well-known folders, all absolute and fixed for the process:
// everything is found relative to the folder that holds the executable. The
// build tree keeps its data (static/, driver/, branding_config.json) beside
// the executable; an installed copy keeps it in VANTREL_INSTALLED_DATA_DIR
// relative to bin/ (../share/vantrel), so both run in place.
#pragma once

#include <filesystem>

namespace vantrel {

// The real location of the running executable (links resolved).
std::filesystem::path ExecutablePath();

const std::filesystem::path& WorkingPath();    // WORKING_PATH: the program's own files
const std::filesystem::path& StaticPath();     // STATIC_PATH: WORKING_PATH/static
const std::filesystem::path& TemplatesPath();  // TEMPLATES_PATH: STATIC_PATH/templates
// DEFAULT_DATA_PATH: WORKING_PATH/data in the build tree; for an installed
// copy the user's data folder, $XDG_DATA_HOME/vantrel or
// ~/.local/share/vantrel (WORKING_PATH/data without a home folder).
const std::filesystem::path& DefaultDataPath();

}  // namespace vantrel
