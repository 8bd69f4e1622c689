/*
 * Registers the `launch` command and the `browsers` command with its list, install and uninstall
 * sub-commands, and runs whichever was chosen. Parser builds the CLI11 sub-command tree and binds
 * options into the shared CommandLine. Dispatch sends `browsers` to ProcessBrowsers, and
 * everything else that passes CheckCommand to ProcessLaunch. Each asynchronous task (install,
 * uninstall, launch) is driven to the end by RunToCompletion on the calling thread. Install and
 * uninstall errors are printed instead of being passed on.
 */
#include "cli/commands/browsers_command.h"

#include <iostream>

#include "browser/browser_names.h"
#include "browser/channel_detection.h"
#include "browser/install.h"
#include "browser/launch_session.h"
#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/option_binder.h"
#include "support/branding.h"
#include "support/error_printer.h"
#include "support/event_loop.h"

namespace vantrel {
namespace {

// The names this module answers to; CheckCommand compares the dispatched command against this
// list.
const std::vector<std::string> COMMANDS = {"launch", "browsers"};

std::vector<std::string> InstallableNames() {
  // Browser names come first, then channel names. The combined list is the only set of values the
  // install positional accepts.
  std::vector<std::string> names(BROWSER_NAMES.begin(), BROWSER_NAMES.end());
  names.insert(names.end(), CHANNEL_NAMES.begin(), CHANNEL_NAMES.end());
  return names;
}

CLI::App* AddBrowsersSubcommand(CLI::App& browsers, CommandLine& line, const std::string& name,
                                const std::string& help) {
  CLI::App* sub = browsers.add_subcommand(name, help);
  // Each of the three sub-commands gets the base options and its own copy of the install-folder
  // option, so the option can follow whichever sub-command is given.
  base_group::GetParser(*sub, line);
  OptionBinder(*sub, line.known)
      .Value(line.own.browser_install_path,
             "Directory in which browser builds are stored (default: \"" +
                 DefaultBrowserInstallPath().string() + "\").");
  return sub;
}

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* launch = root.add_subcommand("launch", "Launch a browser until terminated.");
  base_group::GetParser(*launch, line);
  // Both flags are passed as false for launch.
  browser_group::GetParser(*launch, line,
                           {.disable_video_option = false, .headless_option = false});
  OptionBinder(*launch, line.known)
      .Positional(line.own.url, "The address to open, used as it is.", true);

  CLI::App* browsers = root.add_subcommand("browsers", "Manage browsers used by the app.");
  base_group::GetParser(*browsers, line);
  AddBrowsersSubcommand(*browsers, line, "list", "List installed browsers.");
  CLI::App* install =
      AddBrowsersSubcommand(*browsers, line, "install", "Install given browser by name.");
  OptionBinder install_options(*install, line.known);
  install_options.Flag(line.own.force, "Install even when the browser is already installed.");
  install_options.Flag(line.own.with_deps,
                       "Also install the operating-system packages the browser needs "
                       "(changes system packages; needs root).");
  install_options.Positional(line.own.browser_name, "The browser or channel to install.", true)
      ->check(CLI::IsMember(InstallableNames()));
  AddBrowsersSubcommand(*browsers, line, "uninstall",
                        "Uninstall all browsers; excluding channels.");
  return COMMANDS;
}

// Install and uninstall failures are reported, and the command still ends normally.
void ReportFailures(const std::string& message, bool debug, Task<void> work) {
  try {
    RunToCompletion(std::move(work));
  } catch (const std::exception& failure) {
    // The exception is caught as std::exception, so failures of other types still propagate.
    OnError(message, debug, &GetBrandingData(), &failure, TraceOf(failure));
  }
}

void ProcessBrowsers(const CommandLine& line) {
  BaseOptions base = base_group::Extract(line);
  // commands[0] is "browsers". Without a sub-command the usage line is printed and the command
  // returns normally instead of raising.
  if (line.commands.size() < 2) {
    std::cout << "browsers command requires subcommand: install, list, or uninstall" << std::endl;
    return;
  }
  SetInstallPath(line.own.browser_install_path.given.value_or(""));
  const std::string& sub = line.commands[1];
  if (sub == "list") {
    std::cout << "Installed targets:" << std::endl;
    // This loop's `line` is one listed entry and hides the CommandLine parameter inside the loop
    // body.
    for (const auto& line : BrowserList()) std::cout << "    " << line << std::endl;
    const auto system = FindSystemBrowser();
    std::cout << "System browser (used when no browser is named and no chromium build is "
                 "installed):\n    "
              << (system ? system->executable.string() + " (" + system->found_as + ")"
                         : std::string("none found; install Debian's chromium or set ") +
                               CHROME_PATH_VARIABLE)
              << std::endl;
  } else if (sub == "install") {
    // The positional is required for install, so parsing guarantees a value is present here.
    const std::string name = *line.own.browser_name.given;
    ReportFailures("Failed to install browser: " + name, base.debug,
                   Install(name, {.force = line.own.force.On(),
                                  .with_system_packages = line.own.with_deps.On()}));
  } else if (sub == "uninstall") {
    // Any other sub-command name matches no branch, and nothing happens.
    ReportFailures("Failed to uninstall non-channel browsers.", base.debug, Uninstall());
  }
}

void ProcessLaunch(const CommandLine& line) {
  BaseOptions base = base_group::Extract(line);
  BrowserOptions config = browser_group::Extract(line.browser, Configuration(base.cfg), base.debug);
  // Clearing the path after Extract overrides any video setting from the command line or the
  // configuration.
  config.record_video_path.reset();  // a manual visit is never recorded
  // RunToCompletion returns true when a signal ended the session. Otherwise the session ended by
  // the browser closing, and nothing more is printed.
  if (RunToCompletion(LaunchUntilClosed(config, *line.own.url.given))) {
    std::cout << "Stopped by a signal; the browser was closed." << std::endl;
  }
}

}  // namespace

CommandModule BrowsersCommand() {
  return {
      Parser,
      [](const std::string& command, const CommandLine& line, AiServices&) {
        // CheckCommand runs before the branch, so only "launch" can reach the else branch.
        CheckCommand(command, COMMANDS);
        if (command == "browsers") {
          ProcessBrowsers(line);
        } else {
          ProcessLaunch(line);
        }
      },
  };
}

}  // namespace vantrel
