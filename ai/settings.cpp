/*
 * Resolves the built-in key file path and Vertex project, letting build-time settings win over the
 * key file.
 */
#include "ai/settings.h"

#include "support/paths.h"

namespace vantrel {

std::filesystem::path DefaultServiceAccountFile() {
  std::filesystem::path path = VANTREL_DEFAULT_SERVICE_ACCOUNT_FILE;
  // A relative built-in path is resolved against WorkingPath().
  return path.is_absolute() ? path : WorkingPath() / path;
}

std::string VertexProjectId(const std::string& key_file_project) {
  std::string built = VANTREL_VERTEX_PROJECT;
  // A non-empty built-in project replaces the key file's project_id.
  return built.empty() ? key_file_project : built;
}

}  // namespace vantrel
