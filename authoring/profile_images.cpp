/*
 * Locates the picture-name lists under the static folder and reads one into a list of names.
 */
#include "authoring/profile_images.h"

#include <fstream>

#include "support/errors.h"
#include "support/paths.h"
#include "support/text.h"

namespace vantrel {

std::filesystem::path ImageListPath(const std::string& file_name) {
  return StaticPath() / "image_lists" / file_name;
}

std::vector<std::string> ReadImageList(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) throw Error("Unable to read the picture list: " + path.string());
  std::vector<std::string> names;
  for (std::string line; std::getline(file, line);) {
    std::string name = Trim(line);
    // Trimming comes first, so an indented '#' line is skipped as well.
    if (!name.empty() && name.front() != '#') names.push_back(std::move(name));
  }
  return names;
}

}  // namespace vantrel
