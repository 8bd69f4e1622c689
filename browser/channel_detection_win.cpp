#include <map>
#include <utility>

#include "browser/channel_detection.h"

namespace vantrel {
namespace {

// Folder below Program Files and program name of each channel.
const std::map<std::string, std::pair<std::string, std::string>> CHANNEL_PROGRAMS = {
    {"chrome", {"Google\\Chrome", "chrome.exe"}},
    {"chrome-beta", {"Google\\Chrome Beta", "chrome.exe"}},
    {"msedge", {"Microsoft\\Edge", "msedge.exe"}},
    {"msedge-beta", {"Microsoft\\Edge Beta", "msedge.exe"}},
    {"msedge-dev", {"Microsoft\\Edge Dev", "msedge.exe"}},
};

}  // namespace

std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel) {
  auto program = CHANNEL_PROGRAMS.find(channel);
  if (program == CHANNEL_PROGRAMS.end()) return std::nullopt;
  const auto& [folder, name] = program->second;
  for (const char* root : {"C:\\Program Files", "C:\\Program Files (x86)"}) {
    auto executable = std::filesystem::path(root) / folder / "Application" / name;
    std::error_code error;
    if (std::filesystem::exists(executable, error)) return executable;
  }
  return std::nullopt;
}

// Windows has no system Chromium; Chrome is found as its channel.
std::optional<std::filesystem::path> FindSystemChromium() { return std::nullopt; }

}  // namespace vantrel
