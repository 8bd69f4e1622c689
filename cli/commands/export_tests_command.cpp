/*
 * Registers the export-tests subcommand and, when it runs, turns a saved run's folder into
 * Playwright Test files. Parser binds the shared base, run-config and browser option groups plus
 * --out into the CommandLine and returns the command names it serves. Process reads those groups
 * back, finds the saved run folder and settles the output folder. It then hands both, with the
 * browser options, to ExportPlaywrightTests, which reports to standard output. ExportTestsCommand
 * pairs the two functions as the module.
 */
#include "cli/commands/export_tests_command.h"

#include <filesystem>
#include <iostream>

#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "export/playwright_export.h"
#include "support/paths.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"export-tests"};
// The folder of the run that holds the files when --out names none.
constexpr const char* DEFAULT_OUT_FOLDER = "playwright-tests";

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand(
      "export-tests",
      "Write the passing tests of a saved run as Playwright Test files (one <test id>.spec.ts "
      "each, with playwright.config.ts and README.md); the browser options name the browser "
      "the run used, as they did for the run.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  browser_group::GetParser(*command, line,
                           {.disable_video_option = false, .headless_option = false});
  OptionBinder options(*command, line.known);
  options.Value(line.own.out, std::string("Folder to write the files into (default: the run's ") +
                                  DEFAULT_OUT_FOLDER + "/).");
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices&) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("export of the tests");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  const BrowserOptions browser = browser_group::Extract(line.browser, config, base.debug);
  const RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  // SavedRunFolder is given the message for a missing run_id, so the export cannot begin without
  // one.
  const fs::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id was provided; required.");
  const auto& out = line.own.out.given;
  // An empty --out counts as not given, and a relative one is resolved against the current
  // directory. With no --out, a run at /data/run1 is written to /data/run1/playwright-tests.
  const fs::path out_dir = out && !out->empty() ? fs::absolute(*out) : run_dir / DEFAULT_OUT_FOLDER;
  ExportPlaywrightTests({.run_dir = run_dir, .out_dir = out_dir, .browser = browser}, std::cout);
}

}  // namespace

CommandModule ExportTestsCommand() { return {Parser, Process}; }

}  // namespace vantrel
