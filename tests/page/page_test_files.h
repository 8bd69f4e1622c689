// Where the page tests find their fixture files in the source tree.
#pragma once

#include <filesystem>

namespace vantrel {

inline std::filesystem::path DomMapFixture(const char* name) {
  return std::filesystem::path(VANTREL_FIXTURES_DIR) / "dom_maps" / name;
}

}  // namespace vantrel
