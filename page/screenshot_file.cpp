/*
 * Decodes the base64 screenshot text and writes the resulting bytes to path in one atomic write.
 */
#include "page/screenshot_file.h"

#include "support/base64.h"
#include "support/file_write.h"

namespace vantrel {

void WriteScreenshotFile(const std::string& base64, const std::filesystem::path& path) {
  WriteFileAtomically(path, Base64Decode(base64));
}

}  // namespace vantrel
