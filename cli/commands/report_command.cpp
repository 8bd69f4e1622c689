/*
 * Registers the `report` subcommand and renders the report of a saved run. Parser binds the base
 * and run-config groups plus three options of its own: opening in a browser, the target's name and
 * its icon. Process reads those against the configuration, finds the saved run folder and holds
 * its run lock while reading. A site run folder gets a site report. Any other folder gets the page
 * report, built from the run's page data, reviewed issues and summary. Both paths end on a
 * "Report:" line.
 */
#include "cli/commands/report_command.h"

#include <filesystem>
#include <iostream>

#include "cli/base_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "page/page_data.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/report_view.h"
#include "report/summary.h"
#include "site/site_layer.h"
#include "site/site_summary.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/paths.h"
#include "support/printing_log.h"
#include "support/run_folder.h"
#include "support/run_lock.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The only command name Process accepts; CheckCommand compares the given one against this list.
const std::vector<std::string> COMMANDS = {"report"};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand("report", "Generate the HTML report of a saved run.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  OptionBinder options(*command, line.known);
  options.Flag(line.own.open_in_browser, "Open the finished report in the default browser.");
  options.Value(line.sc.target_name, "The name of the app being tested.");
  options.Value(line.sc.target_icon_url, "Icon url for the target app being tested.");
  return COMMANDS;
}

// A local icon named relative to where the user stands becomes absolute, so
// the report (written elsewhere) finds it.
std::optional<std::string> TargetIcon(std::optional<std::string> icon) {
  // Kept as given: no icon, an empty one, one that SafeLink returns a non-empty link for, and
  // file: or data: URLs. Anything else is a local path, made absolute against the current
  // directory: "img/logo.png" run from /work becomes /work/img/logo.png.
  if (!icon || icon->empty() || !report::SafeLink(*icon).empty() || icon->starts_with("file:") ||
      icon->starts_with("data:")) {
    return icon;
  }
  return fs::absolute(*icon).string();
}

void Process(const std::string& command, const CommandLine& line, AiServices&) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("report generation");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  // Fails with the given message when no run id names a saved run.
  const fs::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id was provided; required.");
  // A phase still working on the run has not written all the report reads.
  const RunLock run_lock(run_dir);
  // A site run's report is rendered from its site.json and page folders.
  if (IsSiteRunFolder(run_dir)) {
    std::cout << "Generating site report." << std::endl;
    std::cout << "Report: " << WriteSiteReport(run_dir) << std::endl;
    return;
  }

  const RunFolder run(run_dir);
  const PageData page_data = report::ReportedPage(run);
  // A run without a reviewed issues file passes JSON null, not an error.
  ordered_json issues_reviewed = report::ReadReviewedIssues(run.root()).value_or(nullptr);
  const bool open_in_browser = line.own.open_in_browser.On();
  // The option's value, or the configuration's, as Choose settles it; OptionalText gives none when
  // there is no text.
  auto target_name = OptionalText(Choose(line.sc.target_name, config));
  auto target_icon = TargetIcon(OptionalText(Choose(line.sc.target_icon_url, config)));

  std::cout << "Generating report." << std::endl;
  ConsoleLog log({.agent = DEFAULT_LOG_AGENT, .debug = base.debug});
  // WriteReport gives no address when it writes no report; the last line then reads "(not
  // written)".
  std::optional<std::string> address = report::WriteReport(
      report::InputsOf(run, run_cfg.label, page_data, std::move(issues_reviewed),
                       {.name = std::move(target_name), .icon_url = std::move(target_icon)}),
      summary::Read(run), {.open_in_browser = open_in_browser}, log);
  std::cout << "Report generation complete." << std::endl;
  // Named as sc names it, so that scripts read one line for both.
  std::cout << "Report: " << address.value_or("(not written)") << std::endl;
}

}  // namespace

CommandModule ReportCommand() { return {Parser, Process}; }

}  // namespace vantrel
