#include <X11/Xlib.h>

#include "cli/screen_height.h"

namespace vantrel {

std::optional<int> ScreenHeight() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  int height = DisplayHeight(display, DefaultScreen(display));
  XCloseDisplay(display);
  return height;
}

}  // namespace vantrel
