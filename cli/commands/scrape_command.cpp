/*
 * Registers the `scrape` subcommand and scrapes one URL into a new run folder. Parser binds the
 * base, run-config, AI and browser groups. It also binds scrape's own options: the cookie-banner
 * flag, the action budget, the setup script options, rule checks and the positional URL. Process
 * settles every option against the configuration first, so bad input fails before the AI client is
 * picked or a folder exists. It then runs one RunToCompletion loop: pick the model, create the run
 * folder, scrape under a progress display, and print the run id and the files written.
 */
#include "cli/commands/scrape_command.h"

#include <filesystem>
#include <iostream>

#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/commands/run_summary.h"
#include "cli/commands/setup_source.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/rule_checks_option.h"
#include "cli/run_config_group.h"
#include "page/rule_checks.h"
#include "pipeline/scrape.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/run_directory.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The only command name Process accepts.
const std::vector<std::string> COMMANDS = {"scrape"};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand("scrape", "Scrape the provided URL");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  ai_group::GetParser(*command, line);
  browser_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  ScArgs& sc = line.sc;
  options.Flag(sc.auto_accept_cookies, "Attempt to automatically accept cookie banners");
  // The help text shows DEFAULT_MAX_ACTIONS as the default.
  authoring_options::AddMaxActionsOption(options, sc)
      ->default_str(std::to_string(DEFAULT_MAX_ACTIONS));
  AddSetupOptions(options, sc);
  AddRuleChecksOption(options, sc);
  options.Positional(sc.url, "URL of the website to scrape", false);
  return COMMANDS;
}

// 0 or none: the default budget. Anything below 0 is refused rather than
// handed to the agent as a budget it can never use.
int MaxActions(const ScArgs& given, const Configuration& config) {
  // Null when neither the command line nor the configuration gives a value. Traced: null or 0
  // gives DEFAULT_MAX_ACTIONS, 5 gives 5, -1 is refused, and "5" given as a string is refused as
  // not an integer.
  const ordered_json value = Choose(given.max_actions, config);
  if (value.is_null()) return DEFAULT_MAX_ACTIONS;
  if (!value.is_number_integer()) {
    throw Error("Invalid max actions (" + value.dump() + "); must be an integer.");
  }
  const long long max_actions = value.get<long long>();
  if (max_actions < 0) {
    throw Error("Invalid max actions (" + value.dump() + "); must be at least 1.");
  }
  return max_actions == 0 ? DEFAULT_MAX_ACTIONS : static_cast<int>(max_actions);
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("scrape process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  BrowserOptions browser_cfg = browser_group::Extract(line.browser, config, base.debug);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);

  // TargetUrl stops the command with this message when no URL is given by either source.
  const std::string url = command_prologue::TargetUrl(OptionalText(Choose(line.sc.url, config)),
                                                      "No url provided ... required.");
  // The setup script's file path and prompt, both passed on to Scrape.
  const SetupSource setup = SetupSourceOf(line.sc, config);
  const bool auto_accept_cookies = IsTrue(Choose(line.sc.auto_accept_cookies, config));
  // Validated here, before the async loop, so a bad budget costs no AI client or folder.
  const int max_actions = MaxActions(line.sc, config);
  const bool rule_checks = RuleChecksEnabled(line.sc, config);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    // The AI client first: a missing key must leave no run folder behind.
    co_await AutoPick(ai_opts, base.debug, services);
    // NewRunFolder settles the run id and creates its folder. run_cfg is updated so Scrape is
    // given the id actually used, the same one printed below.
    auto [run_id, out_dir] = NewRunFolder(run_cfg.data_dir, run_cfg.run_id);
    // Ties the ledger's usage to this folder for the rest of the loop.
    UsageFile usage_file(out_dir, services.ledger);
    run_cfg.run_id = run_id;

    std::cout << "Scraping ..." << std::endl;
    CommandProgress display(base.quiet);
    // The phase is begun before the AI context is taken from the same progress display.
    display.progress().BeginPhase("Scrape");
    const AiContext ai = services.ContextFor(display.progress());
    co_await Scrape({.browser = browser_cfg,
                     .run = run_cfg,
                     .out_dir = out_dir,
                     .team = base.team,
                     .url = url,
                     .auto_accept_cookies = auto_accept_cookies,
                     .max_actions = max_actions,
                     .setup_script_file = setup.file_path,
                     .setup_script_prompt = setup.prompt,
                     .debug = base.debug,
                     .include_console = base.print,
                     .rule_checks = rule_checks,
                     .ai = ai});
    display.progress().Finish();
    std::cout << "Scrape complete." << std::endl;
    // The id printed here is the one other commands take to find this run again.
    std::cout << "run_id: " << run_id << std::endl;
    // Lists only those of these outputs that exist in the run folder, in this order.
    run_summary::Print({run_summary::FolderLine(out_dir),
                        run_summary::FilesLine(
                            out_dir, {page_data::PAGE_DATA_FILE, page_data::SCREENSHOT_FILE,
                                      page_data::SCREENSHOT_FULL_FILE, SCRAPE_VIDEO_FILE,
                                      AXE_RESULTS_FILE, SETUP_SCRIPT_FOLDER, SCRAPE_LOG_FILE})});
  }());
}

}  // namespace

// Pairs the parser and the processor into the module the command line dispatches to.
CommandModule ScrapeCommand() { return {Parser, Process}; }

}  // namespace vantrel
