#include <windows.h>

#include "cli/screen_height.h"

namespace vantrel {

std::optional<int> ScreenHeight() {
  int height = GetSystemMetrics(SM_CYSCREEN);
  if (height <= 0) return std::nullopt;
  return height;
}

}  // namespace vantrel
