/*
 * Tracks the process-wide install folder and acts on the builds in it. SetInstallPath comes first:
 * it fills the folder every other function reads and exports it to child processes, and Install
 * and Uninstall refuse to run until it names an existing directory. Listing reads build folders
 * straight from disk and branded channels through FindChannelExecutable. Installing and
 * uninstalling run the driver's command-line tool through RunDriverCli, restore the ffmpeg link,
 * and turn a failed child into an Error that carries its output.
 */
#include "browser/install.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "browser/browser_names.h"
#include "browser/channel_detection.h"
#include "browser/ffmpeg_link.h"
#include "browser/installer_process.h"
#include "support/paths.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The driver looks for and keeps its managed builds in this folder.
constexpr const char* BROWSERS_PATH_VARIABLE = "PLAYWRIGHT_BROWSERS_PATH";

// A function-local static, so every caller in the process shares one value, which is empty until
// SetInstallPath sets it.
std::optional<fs::path>& CurrentInstallPath() {
  static std::optional<fs::path> path;
  return path;
}

// A build folder "<name>-<revision>"; the revision follows the last dash.
struct BuildFolder {
  std::string name;
  std::string revision;
};

// Returns an empty list when no folder is set or the folder is not a directory.
std::vector<BuildFolder> BuildFolders() {
  std::vector<BuildFolder> folders;
  const auto& root = CurrentInstallPath();
  std::error_code error;
  if (!root || !fs::is_directory(*root, error)) return folders;
  for (const auto& entry : fs::directory_iterator(*root, error)) {
    const std::string name = entry.path().filename().string();
    // Splits at the last dash, so "chromium_headless_shell-1097" gives name
    // "chromium_headless_shell" and revision "1097". Names without a dash, and hidden folders such
    // as ".links", are skipped.
    size_t dash = name.rfind('-');
    if (!entry.is_directory(error) || name.empty() || name[0] == '.' || dash == std::string::npos)
      continue;
    folders.push_back({name.substr(0, dash), name.substr(dash + 1)});
  }
  // Sorted by the rebuilt folder name as text, so listings come out in a stable order.
  std::sort(folders.begin(), folders.end(), [](const BuildFolder& a, const BuildFolder& b) {
    return a.name + "-" + a.revision < b.name + "-" + b.revision;
  });
  return folders;
}

template <typename Names>
bool Contains(const Names& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void RequireInstallFolder() {
  const auto& root = CurrentInstallPath();
  std::error_code error;
  if (!root || !fs::is_directory(*root, error)) {
    throw Error("Browser installation requires an installation directory; " +
                (root ? root->string() + " is not one." : std::string("none is set.")));
  }
}

}  // namespace

fs::path DefaultBrowserInstallPath() { return WorkingPath() / DEFAULT_BROWSER_INSTALL_DIR; }

void SetInstallPath(const fs::path& path) {
  // An empty path means the default. The path is made absolute against the working directory and
  // normalised, so "builds/../b" becomes <cwd>/b.
  fs::path folder =
      fs::absolute(path.empty() ? DefaultBrowserInstallPath() : path).lexically_normal();
  std::error_code error;
  if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
    throw Error(
        "Failed to set browser install path; the browser install path is not a directory.\n" +
        folder.string());
  }
  // create_directories throws when the folder cannot be made; the stored path is then left
  // unchanged.
  fs::create_directories(folder);
  CurrentInstallPath() = folder;
  // The last argument overwrites any value already in the environment, so driver and installer
  // children see this folder.
  setenv(BROWSERS_PATH_VARIABLE, folder.c_str(), 1);
}

std::optional<fs::path> InstallPath() { return CurrentInstallPath(); }

InstalledBrowsers ListInstalledBrowsers() {
  InstalledBrowsers installed;
  for (const auto& folder : BuildFolders()) {
    // Names outside BROWSER_NAMES are ignored. When one engine has several revision folders, the
    // one sorting last as text overwrites the others.
    if (Contains(BROWSER_NAMES, folder.name)) installed.browsers[folder.name] = folder.revision;
  }
  for (std::string_view channel : CHANNEL_NAMES) {
    if (auto executable = FindChannelExecutable(std::string(channel))) {
      installed.channels.emplace_back(channel, *executable);
    }
  }
  return installed;
}

std::vector<std::string> BrowserList() {
  std::vector<std::string> lines;
  for (const auto& folder : BuildFolders()) {
    std::string name = folder.name;
    // Pads short names to 16 columns so the dashes line up, e.g. "firefox" gets nine spaces before
    // "- 1440"; longer names are kept whole.
    if (name.size() < 16) name.resize(16, ' ');
    lines.push_back(name + "- " + folder.revision);
  }
  // The labels share one width. A channel that is not found still gets a "not installed" line, so
  // the list always ends with these five.
  static const std::pair<const char*, const char*> CHANNEL_LABELS[] = {
      {"chrome", "Chrome (stable) - "},
      {"chrome-beta", "Chrome (beta)   - "},
      {"msedge", "MSEdge (stable) - "},
      {"msedge-beta", "MSEdge (beta)   - "},
      {"msedge-dev", "MSEdge (dev)    - "}};
  for (const auto& [channel, label] : CHANNEL_LABELS) {
    auto executable = FindChannelExecutable(channel);
    lines.push_back(label + (executable ? executable->string() : std::string("not installed")));
  }
  return lines;
}

// The message joins the command with spaces, e.g. "Command 'node cli.js install chromium' returned
// non-zero exit status 1."
ChildProcessError::ChildProcessError(const std::vector<std::string>& command, int returncode,
                                     std::string output, std::string stderr_output)
    : Error("Command '" + CommandLine(command) + "' returned non-zero exit status " +
            std::to_string(returncode) + "."),
      output_(std::move(output)),
      stderr_output_(std::move(stderr_output)) {}

std::string DescribeChildProcessError(const ChildProcessError& error, const std::string& message) {
  std::string text = message;
  if (!error.output().empty()) text += "\nSTDOUT:\n" + error.output() + "\n";
  if (!error.stderr_output().empty()) text += "\nSTDERR:\n" + error.stderr_output() + "\n";
  return text;
}

Task<void> Install(std::string download_name, InstallChoices choices) {
  RequireInstallFolder();
  const bool is_channel = Contains(CHANNEL_NAMES, download_name);
  if (!is_channel && !Contains(BROWSER_NAMES, download_name)) {
    throw Error("Browser or channel name is invalid for install: " + download_name);
  }
  const InstalledBrowsers installed = ListInstalledBrowsers();
  // A channel counts as present when it was detected on the machine; an engine counts when a build
  // folder of that name exists.
  const bool present =
      is_channel ? std::any_of(installed.channels.begin(), installed.channels.end(),
                               [&](const auto& channel) { return channel.first == download_name; })
                 : installed.browsers.count(download_name) > 0;
  // Without force, an already present build or channel skips the installer entirely and still
  // counts as success.
  if (present && !choices.force) {
    std::cout << download_name << " already installed ... skipping." << std::endl;
    co_return;
  }
  // Flags go before the name, e.g. force with system packages gives "install --with-deps --force
  // firefox".
  std::vector<std::string> arguments = {"install"};
  if (choices.with_system_packages) arguments.push_back("--with-deps");
  if (choices.force) arguments.push_back("--force");
  arguments.push_back(download_name);
  ProcessOutput installer = co_await RunDriverCli(arguments);
  // Runs before the status check, so the link the installer removes is put back even when
  // installing failed.
  RestoreFfmpegLink(*CurrentInstallPath());
  if (installer.status != 0) {
    ChildProcessError failure(installer.command, installer.status, installer.out, installer.err);
    throw Error(
        DescribeChildProcessError(failure, "Error during browser installation: " + download_name));
  }
  std::cout << download_name << " installation complete." << std::endl;
}

std::string NoUsableBrowserMessage(const std::string& engine, const std::string& cause) {
  std::string message = "No " + engine + " browser could be launched (" + cause + ").\nTo fix it, ";
  // Only the default engine gets the advice to use a system Chromium or name an executable; every
  // engine gets the install routes.
  if (engine == DEFAULT_BROWSER) {
    message +=
        "either install a system Chromium (on Debian: apt-get install chromium) or name one "
        "with --browser-executable or " +
        std::string(CHROME_PATH_VARIABLE) + "; or ";
  } else {
    message += "either ";
  }
  return message + "run 'vantrel browsers install " + engine +
         "'; or add --install-browser to install it when a launch fails.";
}

Task<void> Uninstall() {
  RequireInstallFolder();
  // The installer keeps its bookkeeping in ".links" and fails on a folder
  // that has none yet (one it never installed into).
  fs::create_directories(*CurrentInstallPath() / ".links");
  // Removes every managed build at once; RunDriverCli raises when node or the driver is missing,
  // or when the deadline passes.
  ProcessOutput uninstaller = co_await RunDriverCli({"uninstall", "--all"});
  // As in Install, the link is restored before the status is judged.
  RestoreFfmpegLink(*CurrentInstallPath());
  if (uninstaller.status != 0) {
    ChildProcessError failure(uninstaller.command, uninstaller.status, uninstaller.out,
                              uninstaller.err);
    throw Error(DescribeChildProcessError(failure, "Uninstall failed."));
  }
  std::cout << "Removed the managed browser builds of " << CurrentInstallPath()->string() << "."
            << std::endl;
}

}  // namespace vantrel
