/*
 * Asks dyld for the executable's path twice, first for the size, then into a buffer of that size,
 * and makes it canonical.
 */
#include <mach-o/dyld.h>

#include <string>

#include "support/paths.h"

namespace vantrel {

std::filesystem::path ExecutablePath() {
  uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string buffer(size, '\0');
  _NSGetExecutablePath(buffer.data(), &size);
  return std::filesystem::canonical(buffer.c_str());
}

}  // namespace vantrel
