// The program's well-known folders, all absolute and fixed for the process:
// everything is found relative to the folder that holds the executable, so
// the build tree runs in place exactly like an installed copy.
#pragma once

#include <filesystem>

namespace vantrel {

// The real location of the running executable (links resolved).
std::filesystem::path ExecutablePath();

const std::filesystem::path& WorkingPath();      // WORKING_PATH: the installation folder
const std::filesystem::path& StaticPath();       // STATIC_PATH: WORKING_PATH/static
const std::filesystem::path& TemplatesPath();    // TEMPLATES_PATH: STATIC_PATH/templates
const std::filesystem::path& DefaultDataPath();  // DEFAULT_DATA_PATH: WORKING_PATH/data

}  // namespace vantrel
