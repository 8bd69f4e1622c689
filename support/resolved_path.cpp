/*
 * Turns a path into an absolute one with links and dot levels resolved, and tests containment
 * between resolved paths.
 */
#include "support/resolved_path.h"

#include <algorithm>
#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

fs::path ResolvedPath(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path), error);
  return error ? path.lexically_normal() : resolved;
}

bool IsInside(const fs::path& path, const fs::path& root) {
  // The comparison goes level by level, so /a/bc is not inside /a/b.
  auto [root_end, ignored] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end();
}

}  // namespace vantrel
