// Where the browsers installed on the machine are: the branded Chrome and
// Edge channels (one implementation file per platform) and the system
// Chromium or Chrome that runs are launched with when no browser is named.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vantrel {

// The channel's browser executable, or nothing when it is not installed.
// Raises Error "Unknown platform <name>" on an unsupported system.
std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel);

// The platform's own Chromium build (Debian's `chromium` package on Linux).
std::optional<std::filesystem::path> FindSystemChromium();

// The environment variable that names a Chrome or Chromium executable, as
// other Chrome launchers read it.
inline constexpr const char* CHROME_PATH_VARIABLE = "CHROME_PATH";

struct SystemBrowser {
  std::filesystem::path executable;
  std::string found_as;  // how it was found, for the line that says which is used
};

// The first usable of: CHROME_PATH, the system Chromium, the Chrome channel.
std::optional<SystemBrowser> FindSystemBrowser();

}  // namespace vantrel
