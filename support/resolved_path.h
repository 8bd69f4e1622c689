// Paths compared by where they really are: absolute, with "..", "." and
// links resolved, so a folder and a file in it match however either was
// named.
#pragma once

#include <filesystem>

namespace vantrel {

// path with "..", "." and links resolved as far as it exists (lexically
// normalised when it cannot be resolved).
std::filesystem::path ResolvedPath(const std::filesystem::path& path);

// Whether path lies in root or is root; both already resolved.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace vantrel
