/*
 * Discovers and samples a site's pages from a start URL and writes them as a pages file, without
 * checking any page. Process resolves the URL from the command line or configuration, validates it
 * and the output folder, and only then opens a browser inside RunToCompletion. DiscoverSite
 * reports to the progress display, and the file is written after the phase finishes.
 */
#include "cli/commands/discover_command.h"

#include <filesystem>
#include <iostream>

#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/site_discovery_group.h"
#include "site/discovery.h"
#include "site/site_pages.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/event_loop.h"
#include "support/json_write.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"discover"};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand(
      "discover",
      "Find the pages of a site and choose the ones to check, without checking them: reads "
      "robots.txt and the sitemaps, crawls the links of the rendered pages (same origin, "
      "links only: nothing is clicked or submitted), groups pages of one route "
      "(/products/:id) and keeps a few of each. Writes the pages file that "
      "`sc --pages-file` reads, so that CI machines can split one site with --shard.");
  base_group::GetParser(*command, line);
  browser_group::GetParser(*command, line);
  site_discovery_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  // --out is required by the parser, so Process dereferences it without a check.
  options.Value(line.own.out, "The pages file to write (JSON), e.g. pages.json")->required();
  // The URL is optional at parse time (false) so that the configuration file can supply it;
  // Process enforces it.
  options.Positional(line.sc.url, "The start page of the site", false);
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices&) {
  CheckCommand(command, COMMANDS);
  const BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  const BrowserOptions browser = browser_group::Extract(line.browser, config, base.debug);
  const std::optional<std::string> given = OptionalText(Choose(line.sc.url, config));
  // This check comes first so that a missing URL gets a usage example instead of TargetUrl's
  // message, which is why TargetUrl is given an empty text.
  if (!given || given->empty()) {
    throw ConfigError(
        "No URL to discover: give the site's start page, for example\n"
        "  vantrel discover https://example.com/ --out pages.json");
  }
  const std::string url = command_prologue::TargetUrl(given, "");
  const DiscoveryOptions options = site_discovery_group::Extract(line.discovery, config, url);
  // A relative path is resolved against the current working directory.
  const fs::path out = fs::absolute(*line.own.out.given).lexically_normal();
  // Unlike OutFile, the folder is not created: it must already exist, and a missing one is a usage
  // error raised before any browser starts.
  if (out.has_parent_path() && !fs::is_directory(out.parent_path()))
    throw ConfigError("The folder of the pages file does not exist: " + out.parent_path().string());

  RunToCompletion([&]() -> Task<void> {
    // This log only goes to the console, with an empty agent name and AI debugging off.
    ConsoleLog log({.agent = "", .debug = base.debug, .ai_debug = false});
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Discovery");
    const SitePages pages = co_await DiscoverSite(options, browser, display.progress(), log);
    display.progress().Finish();
    // The file is written only after discovery finishes, so a failed discovery leaves any earlier
    // pages file in place.
    WriteJsonFile(out, ToJson(pages));
    std::cout << "Pages file: " << out.string() << " (" << pages.pages.size() << " page(s) of "
              << pages.routes.size() << " route group(s))" << std::endl;
  }());
}

}  // namespace

CommandModule DiscoverCommand() { return {Parser, Process}; }

}  // namespace vantrel
