#include <X11/Xlib.h>

#include "cli/screen_height.h"
#include "support/errors.h"
#include "support/shared_library.h"

namespace vantrel {

// libX11 and the five libraries it pulls in are loaded only here: linked
// directly, every start of the program paid for mapping them, also the
// commands that never ask for the screen height.
std::optional<int> ScreenHeight() {
  decltype(&::XOpenDisplay) open_display = nullptr;
  decltype(&::XCloseDisplay) close_display = nullptr;
  try {
    static const SharedLibrary x11("libX11.so.6");
    x11.Bind("XOpenDisplay", open_display);
    x11.Bind("XCloseDisplay", close_display);
  } catch (const Error&) {
    return std::nullopt;  // no X11 on this machine: no display to ask
  }
  Display* display = open_display(nullptr);
  if (display == nullptr) return std::nullopt;
  int height = DisplayHeight(display, DefaultScreen(display));
  close_display(display);
  return height;
}

}  // namespace vantrel
