/*
 * Finds browser executables on macOS inside application bundles under /Applications, mapping each
 * channel to its bundle name.
 */
#include <map>

#include "browser/channel_detection.h"

namespace vantrel {
namespace {

// The application bundle name of each channel.
const std::map<std::string, std::string> CHANNEL_APPLICATIONS = {
    {"chrome", "Google Chrome"},          {"chrome-beta", "Google Chrome Beta"},
    {"msedge", "Microsoft Edge"},         {"msedge-beta", "Microsoft Edge Beta"},
    {"msedge-dev", "Microsoft Edge Dev"},
};

// Builds /Applications/<name>.app/Contents/MacOS/<name>; for example, "Chromium" gives
// /Applications/Chromium.app/Contents/MacOS/Chromium. Only existence is checked, not the execute
// permission.
std::optional<std::filesystem::path> ApplicationExecutable(const std::string& name) {
  auto executable =
      std::filesystem::path("/Applications") / (name + ".app") / "Contents" / "MacOS" / name;
  std::error_code error;
  if (std::filesystem::exists(executable, error)) return executable;
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindSystemChromium() {
  return ApplicationExecutable("Chromium");
}

std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel) {
  auto application = CHANNEL_APPLICATIONS.find(channel);
  // A channel name missing from the table gives nothing rather than an error.
  if (application == CHANNEL_APPLICATIONS.end()) return std::nullopt;
  return ApplicationExecutable(application->second);
}

}  // namespace vantrel
