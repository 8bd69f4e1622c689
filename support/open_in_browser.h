// Opens an address in the desktop's default browser, without a shell: the
// address is one argument of the opener, never part of a command line.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

// Why no browser can be opened here (CI set, or on Linux neither DISPLAY nor
// WAYLAND_DISPLAY), or nothing when one can.
std::optional<std::string> NoBrowserReason();

// Hands the address to the desktop's opener (xdg-open, open, the shell's
// default handler). Raises Error when the opener cannot be started or
// reports a failure.
void OpenInBrowser(const std::string& address);

}  // namespace vantrel
