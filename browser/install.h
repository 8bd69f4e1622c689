// Managed browser builds: the process-wide install folder (handed to the
// driver through PLAYWRIGHT_BROWSERS_PATH), what is installed there and which
// branded channels the machine has, and installing or removing builds with
// the driver's own installer (`cli.js install --with-deps <name>` and
// `cli.js uninstall --all`) as a child process. Both put the system ffmpeg
// link for video recording back afterwards (see ffmpeg_link.h).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/errors.h"
#include "support/task.h"

namespace vantrel {

// Folder name of DEFAULT_BROWSER_INSTALL_PATH inside WORKING_PATH.
inline constexpr const char* DEFAULT_BROWSER_INSTALL_DIR = "managed-browsers";
// WORKING_PATH / DEFAULT_BROWSER_INSTALL_DIR.
std::filesystem::path DefaultBrowserInstallPath();

// Sets the install folder (empty: the default), creating it with its parents,
// and exports PLAYWRIGHT_BROWSERS_PATH for this process and its children.
// Raises Error when the path exists and is not a folder.
void SetInstallPath(const std::filesystem::path& path);
// The folder set by SetInstallPath, if any.
std::optional<std::filesystem::path> InstallPath();

struct InstalledBrowsers {
  std::map<std::string, std::string> browsers;  // engine -> revision
  // channel -> executable, in CHANNEL_NAMES order, detected channels only
  std::vector<std::pair<std::string, std::filesystem::path>> channels;
};

InstalledBrowsers ListInstalledBrowsers();
// Printable lines: every "<name>-<revision>" build folder, then the five channels.
std::vector<std::string> BrowserList();

// A child process that ended with a non-zero status, with what it wrote.
class ChildProcessError : public Error {
 public:
  ChildProcessError(const std::vector<std::string>& command, int returncode, std::string output,
                    std::string stderr_output);
  const std::string& output() const { return output_; }
  const std::string& stderr_output() const { return stderr_output_; }

 private:
  std::string output_;
  std::string stderr_output_;
};

// message, then the child's "STDOUT:" and "STDERR:" blocks when it wrote any.
std::string DescribeChildProcessError(const ChildProcessError& error, const std::string& message);

struct InstallChoices {
  bool force = false;                 // install again what is installed
  bool with_system_packages = false;  // also the operating-system packages
};

// Installs one engine build or channel (BROWSER_NAMES, CHANNEL_NAMES); an
// installed one is skipped unless forced. The operating-system packages the
// browser needs are installed too only when chosen: that changes the
// machine, so only an explicit request does it. Prints progress lines to
// stdout.
Task<void> Install(std::string download_name, InstallChoices choices = {});
// The refusal when no browser can be launched for the engine and installing
// one was not asked for: names the ways out.
std::string NoUsableBrowserMessage(const std::string& engine, const std::string& cause);

// Removes every managed build of the install folder; channels are untouched.
Task<void> Uninstall();

}  // namespace vantrel
