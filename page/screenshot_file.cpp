#include "page/screenshot_file.h"

#include <fstream>

#include "support/base64.h"
#include "support/errors.h"

namespace vantrel {

void WriteScreenshotFile(const std::string& base64, const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = Base64Decode(base64);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw Error("Failed to write screenshot: " + path.string());
}

}  // namespace vantrel
