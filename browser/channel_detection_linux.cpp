/*
 * Finds browser executables on Linux by searching the PATH folders for the command that each
 * package installs, both for the platform's own build and for each named channel.
 */
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "browser/channel_detection.h"

namespace vantrel {
namespace {

// The command each channel's Linux package installs.
const std::map<std::string, std::string> CHANNEL_COMMANDS = {
    {"chrome", "google-chrome"},          {"chrome-beta", "google-chrome-beta"},
    {"msedge", "microsoft-edge-stable"},  {"msedge-beta", "microsoft-edge-beta"},
    {"msedge-dev", "microsoft-edge-dev"},
};

// Walks PATH in order, split on colons. It returns the first candidate that is a regular file the
// process may execute, made absolute. An unset PATH or no match gives nothing.
std::optional<std::filesystem::path> FindOnSearchPath(const std::string& command) {
  const char* search_path = std::getenv("PATH");
  if (search_path == nullptr) return std::nullopt;
  std::istringstream folders(search_path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty entries are skipped, so they are not read as the current directory.
    if (folder.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(folder) / command;
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        access(candidate.c_str(), X_OK) == 0) {
      return std::filesystem::absolute(candidate);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> FindSystemChromium() {
  // Debian names the command chromium; Ubuntu and older packages chromium-browser.
  for (const char* command : {"chromium", "chromium-browser"}) {
    // The first name found wins, so "chromium" takes precedence over "chromium-browser" when both
    // are on PATH.
    if (auto found = FindOnSearchPath(command)) return found;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindChannelExecutable(const std::string& channel) {
  auto command = CHANNEL_COMMANDS.find(channel);
  // A channel name missing from the table gives nothing rather than an error.
  if (command == CHANNEL_COMMANDS.end()) return std::nullopt;
  return FindOnSearchPath(command->second);
}

}  // namespace vantrel
