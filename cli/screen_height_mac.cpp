#include <CoreGraphics/CoreGraphics.h>

#include "cli/screen_height.h"

namespace vantrel {

std::optional<int> ScreenHeight() {
  CGDirectDisplayID display = CGMainDisplayID();
  if (display == kCGNullDirectDisplay) return std::nullopt;
  return static_cast<int>(CGDisplayPixelsHigh(display));
}

}  // namespace vantrel
