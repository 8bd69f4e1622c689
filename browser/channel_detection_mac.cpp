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

}  // namespace

std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel) {
  auto application = CHANNEL_APPLICATIONS.find(channel);
  if (application == CHANNEL_APPLICATIONS.end()) return std::nullopt;
  const std::string& name = application->second;
  auto executable =
      std::filesystem::path("/Applications") / (name + ".app") / "Contents" / "MacOS" / name;
  std::error_code error;
  if (std::filesystem::exists(executable, error)) return executable;
  return std::nullopt;
}

}  // namespace vantrel
