#include "support/paths.h"

namespace vantrel {

const std::filesystem::path& WorkingPath() {
  static const std::filesystem::path path = ExecutablePath().parent_path();
  return path;
}

const std::filesystem::path& StaticPath() {
  static const std::filesystem::path path = WorkingPath() / "static";
  return path;
}

const std::filesystem::path& TemplatesPath() {
  static const std::filesystem::path path = StaticPath() / "templates";
  return path;
}

const std::filesystem::path& DefaultDataPath() {
  static const std::filesystem::path path = WorkingPath() / "data";
  return path;
}

}  // namespace vantrel
