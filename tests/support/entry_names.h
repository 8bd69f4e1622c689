// The entries of a folder by name, for tests that check what a run left.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::testing {

// The names of a folder's entries, sorted.
inline std::vector<std::string> EntryNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vantrel::testing
