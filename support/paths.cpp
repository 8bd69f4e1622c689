#include "support/paths.h"

#include <cstdlib>

namespace vantrel {

namespace fs = std::filesystem;

const fs::path& WorkingPath() {
  static const fs::path path = [] {
    const fs::path executable_folder = ExecutablePath().parent_path();
    const fs::path installed = (executable_folder / VANTREL_INSTALLED_DATA_DIR).lexically_normal();
    // The build tree keeps its data beside the executables.
    if (fs::is_directory(executable_folder / "static") || !fs::is_directory(installed))
      return executable_folder;
    return installed;
  }();
  return path;
}

const fs::path& StaticPath() {
  static const fs::path path = WorkingPath() / "static";
  return path;
}

const fs::path& TemplatesPath() {
  static const fs::path path = StaticPath() / "templates";
  return path;
}

const fs::path& DefaultDataPath() {
  static const fs::path path = []() -> fs::path {
    // The build tree keeps its runs beside itself; an installed copy's
    // folder is not the user's to write into.
    if (WorkingPath() == ExecutablePath().parent_path()) return WorkingPath() / "data";
    const char* data_home = std::getenv("XDG_DATA_HOME");
    if (data_home && fs::path(data_home).is_absolute()) return fs::path(data_home) / "vantrel";
    const char* home = std::getenv("HOME");
    if (home && fs::path(home).is_absolute())
      return fs::path(home) / ".local" / "share" / "vantrel";
    return WorkingPath() / "data";
  }();
  return path;
}

}  // namespace vantrel
