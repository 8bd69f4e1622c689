/*
 * Picks the browser executable to run when none is named. It tries, in order, a file named by an
 * environment variable, the platform's own build, and then the "chrome" channel. It returns the
 * first hit together with a label saying how it was found.
 */
#include "browser/channel_detection.h"

#include <cstdlib>

#include "support/errors.h"

namespace vantrel {
namespace {

// Counts a file as executable when it is a regular file with the owner or others execute bit set;
// the group bit alone does not count. A status error, such as a missing file, gives false.
bool IsExecutableFile(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  return fs::is_regular_file(status) &&
         (status.permissions() & (fs::perms::owner_exec | fs::perms::others_exec)) !=
             fs::perms::none;
}

}  // namespace

std::optional<SystemBrowser> FindSystemBrowser() {
  // An unset or empty variable is skipped. A relative value is resolved against the current
  // directory.
  if (const char* named = std::getenv(CHROME_PATH_VARIABLE); named != nullptr && *named != '\0') {
    const std::filesystem::path path = std::filesystem::absolute(named);
    // A named file that is not executable falls through to the next source; it does not fail the
    // search.
    if (IsExecutableFile(path)) return SystemBrowser{path, CHROME_PATH_VARIABLE};
  }
  if (auto chromium = FindSystemChromium()) return SystemBrowser{*chromium, "system Chromium"};
  // Platforms with no known channel layout throw Error from FindChannelExecutable, and the search
  // then ends with nothing.
  try {
    if (auto chrome = FindChannelExecutable("chrome"))
      return SystemBrowser{*chrome, "Google Chrome"};
  } catch (const Error&) {
    // A platform without a known channel layout has no Chrome to offer.
  }
  return std::nullopt;
}

}  // namespace vantrel
