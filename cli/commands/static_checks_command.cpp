/*
 * Registers the static-checks command and runs it on an existing run folder. Parser attaches the
 * option groups to the shared CommandLine, and Process reads them back against the configuration.
 * Every setting is read before the coroutine loop, so a refused setting raises before any AI work
 * starts. The loop then picks the model, loads the page, runs the checks with their log, prints
 * the produced files, compares with a baseline when one is given, and publishes CI results.
 */
#include "cli/commands/static_checks_command.h"

#include <filesystem>
#include <iostream>

#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "audit/rule_issues.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/baseline_option.h"
#include "cli/ci_results_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/commands/run_summary.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/review_settings.h"
#include "cli/rule_checks_option.h"
#include "cli/run_config_group.h"
#include "export/baseline_comparison.h"
#include "page/page_data.h"
#include "pipeline/static_checks.h"
#include "support/command_progress.h"
#include "support/json_fields.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

const std::vector<std::string> COMMANDS = {"static-checks"};
// Only issues are offered to CI results; the same value goes to both GetParser and Extract, so the
// options registered and the options read agree.
constexpr ci_results_group::Offered CI_RESULTS = {.tests = false, .issues = true};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command =
      root.add_subcommand("static-checks", "Run the static audits on the page of a saved run.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  ai_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  AddReviewOptions(options, line.sc);
  AddRuleChecksOption(options, line.sc);
  ci_results_group::GetParser(*command, line, CI_RESULTS);
  AddBaselineOption(options, line.ci);
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("static checks process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  // The run must already exist; without a run_id this fails with the given message.
  const std::filesystem::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id provided; required.");
  int report_max = ReportMax(line.sc, config);
  int report_threshold = ReportThreshold(line.sc, config);
  const bool rule_checks = RuleChecksEnabled(line.sc, config);
  const CiResultsOptions ci = ci_results_group::Extract(line.ci, config, CI_RESULTS);
  const auto baseline = BaselineFolder(line.ci, config, run_cfg.data_dir);

  // Made outside the loop, so it spans the whole coroutine, auto-pick included.
  UsageFile usage_file(run_dir, services.ledger);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(ai_opts, base.debug, services);
    PageData page_data = page_data::Load(run_dir);
    // A page without a URL gives an empty page_url to the CI results.
    const std::string url = page_data.url.value_or("");
    std::cout << "Running ..." << std::endl;
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Static checks");
    const AiContext ai = services.ContextFor(display.progress());
    {
      FileLog log(run_dir / STATIC_CHECKS_LOG_FILE, command_prologue::CommandLog(base));
      // page_data is moved in and not used afterwards; the URL was copied out first.
      co_await RunStaticChecks(std::move(page_data), run_dir,
                               {.report_max = report_max,
                                .report_threshold = report_threshold,
                                .custom_prompt = run_cfg.custom_prompt,
                                .global_prompt = run_cfg.global_prompt,
                                .rule_checks = rule_checks,
                                .ai = ai},
                               &log);
    }
    display.progress().Finish();
    std::cout << "Static checks complete." << std::endl;
    run_summary::Print(
        {run_summary::FolderLine(run_dir),
         run_summary::FilesLine(run_dir,
                                {REVIEWED_ISSUES_FILE, RULE_ISSUES_FILE, DEDUPLICATED_ISSUES_FILE,
                                 EXECUTIVE_SUMMARY_FILE, ALL_ISSUES_FILE, STATIC_CHECKS_LOG_FILE}),
         run_summary::IssuesLine(run_dir)});
    // Runs only when a baseline folder comes from the command line or configuration, and reuses
    // the same AI context.
    if (baseline) co_await CompareRunWithBaseline(run_dir, *baseline, {}, ai, nullptr);
    // Reached only when the checks did not throw, and after any baseline comparison.
    PublishCiResults(
        ci, {.command = command, .run_dir = run_dir, .page_url = url, .reviewed_issues = true},
        services.ledger);
  }());
}

}  // namespace

// Pairs the parser, which returns the one command name, with the process that checks that name.
CommandModule StaticChecksCommand() { return {Parser, Process}; }

}  // namespace vantrel
