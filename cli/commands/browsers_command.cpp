#include "cli/commands/browsers_command.h"

#include <iostream>

#include "browser/browser_names.h"
#include "browser/channel_detection.h"
#include "browser/install.h"
#include "browser/launch_session.h"
#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/branding.h"
#include "support/error_printer.h"
#include "support/event_loop.h"

namespace vantrel {
namespace {

const std::vector<std::string> COMMANDS = {"launch", "browsers"};

std::vector<std::string> InstallableNames() {
  std::vector<std::string> names(BROWSER_NAMES.begin(), BROWSER_NAMES.end());
  names.insert(names.end(), CHANNEL_NAMES.begin(), CHANNEL_NAMES.end());
  return names;
}

CLI::App* AddBrowsersSubcommand(CLI::App& browsers, Args& args, const std::string& name,
                                const std::string& help) {
  CLI::App* sub = browsers.add_subcommand(name, help);
  base_group::GetParser(*sub, args);
  OptionBuilder(*sub, args)
      .Value("--browser-install-path", "Directory in which browser builds are stored (default: \"" +
                                           DefaultBrowserInstallPath().string() + "\").");
  return sub;
}

std::vector<std::string> Parser(CLI::App& root, Args& args) {
  CLI::App* launch = root.add_subcommand("launch", "Launch a browser until terminated.");
  base_group::GetParser(*launch, args);
  browser_group::GetParser(*launch, args,
                           {.disable_video_option = false, .headless_option = false});
  OptionBuilder(*launch, args).Positional("url", "The address to open, used as it is.", true);

  CLI::App* browsers = root.add_subcommand("browsers", "Manage browsers used by the app.");
  base_group::GetParser(*browsers, args);
  AddBrowsersSubcommand(*browsers, args, "list", "List installed browsers.");
  CLI::App* install =
      AddBrowsersSubcommand(*browsers, args, "install", "Install given browser by name.");
  OptionBuilder install_options(*install, args);
  install_options.Flag("--force", "Install even when the browser is already installed.");
  install_options.Flag("--with-deps",
                       "Also install the operating-system packages the browser needs "
                       "(changes system packages; needs root).");
  install_options.Positional("browser_name", "The browser or channel to install.", true)
      ->check(CLI::IsMember(InstallableNames()));
  AddBrowsersSubcommand(*browsers, args, "uninstall",
                        "Uninstall all browsers; excluding channels.");
  return COMMANDS;
}

// Install and uninstall failures are reported, and the command still ends normally.
void ReportFailures(const std::string& message, bool debug, Task<void> work) {
  try {
    RunToCompletion(std::move(work));
  } catch (const std::exception& failure) {
    OnError(message, debug, &GetBrandingData(), &failure, TraceOf(failure));
  }
}

void ProcessBrowsers(const Args& args) {
  BaseOptions base = base_group::Extract(args);
  if (args.commands.size() < 2) {
    std::cout << "browsers command requires subcommand: install, list, or uninstall" << std::endl;
    return;
  }
  SetInstallPath(OptionalText(args.Value("browser_install_path")).value_or(""));
  const std::string& sub = args.commands[1];
  if (sub == "list") {
    std::cout << "Installed targets:" << std::endl;
    for (const auto& line : BrowserList()) std::cout << "    " << line << std::endl;
    const auto system = FindSystemBrowser();
    std::cout << "System browser (used when no browser is named and no chromium build is "
                 "installed):\n    "
              << (system ? system->executable.string() + " (" + system->found_as + ")"
                         : std::string("none found; install Debian's chromium or set ") +
                               CHROME_PATH_VARIABLE)
              << std::endl;
  } else if (sub == "install") {
    const std::string name = args.Value("browser_name").get<std::string>();
    ReportFailures("Failed to install browser: " + name, base.debug,
                   Install(name, {.force = args.Flag("force"),
                                  .with_system_packages = args.Flag("with_deps")}));
  } else if (sub == "uninstall") {
    ReportFailures("Failed to uninstall non-channel browsers.", base.debug, Uninstall());
  }
}

void ProcessLaunch(const Args& args) {
  BaseOptions base = base_group::Extract(args);
  BrowserOptions config = browser_group::Extract(args, base.cfg, base.debug).second;
  config.record_video_path.reset();  // a manual visit is never recorded
  if (RunToCompletion(LaunchUntilClosed(config, args.Value("url").get<std::string>()))) {
    std::cout << "Stopped by a signal; the browser was closed." << std::endl;
  }
}

}  // namespace

CommandModule BrowsersCommand() {
  return {
      Parser,
      [](const std::string& command, const Args& args) {
        CheckCommand(command, COMMANDS);
        if (command == "browsers") {
          ProcessBrowsers(args);
        } else {
          ProcessLaunch(args);
        }
      },
  };
}

}  // namespace vantrel
