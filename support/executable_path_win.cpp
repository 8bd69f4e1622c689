/*
 * Reads the running executable's module path, growing the buffer until the path fits, then makes
 * it canonical.
 */
#include <windows.h>

#include <string>

#include "support/paths.h"

namespace vantrel {

std::filesystem::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length equal to the buffer size means the path was cut off, so the buffer doubles.
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::canonical(buffer);
}

}  // namespace vantrel
