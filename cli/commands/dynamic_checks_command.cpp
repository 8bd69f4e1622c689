/*
 * Generates test cases for the page of an existing saved run and executes them in the browser,
 * filing the output in that run's folder. Process reads and checks every setting first, and the
 * saved run folder must already exist. Inside one RunToCompletion loop it picks the model, loads
 * the saved page data, and runs RunDynamicChecks under a file log in the run folder. The generated
 * tests file it leaves behind is then read back to drive the summary, export and CI publishing.
 */
#include "cli/commands/dynamic_checks_command.h"

#include <filesystem>
#include <iostream>

#include "agent/case_folder.h"
#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "authoring/generate.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/browser_group.h"
#include "cli/ci_results_group.h"
#include "cli/commands/authoring_options.h"
#include "cli/commands/command_prologue.h"
#include "cli/commands/export_tests_option.h"
#include "cli/commands/run_summary.h"
#include "cli/commands/setup_source.h"
#include "cli/commands/test_phase_options.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "page/page_data.h"
#include "pipeline/dynamic_checks.h"
#include "support/command_progress.h"
#include "support/json_fields.h"
#include "support/paths.h"
#include "support/printing_log.h"

namespace vantrel {
namespace {

const std::vector<std::string> COMMANDS = {"dynamic-checks"};
// As with custom-tests, only test results are offered to CI publishing.
constexpr ci_results_group::Offered CI_RESULTS = {.tests = true, .issues = false};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand(
      "dynamic-checks",
      "Generate test cases for the page of a saved run and execute them in the browser.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  run_config_group::AddWorkersOption(*command, line);
  ai_group::GetParser(*command, line);
  browser_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  authoring_options::AddMaxActionsOption(options, line.sc);
  // Unlike custom-tests, this command also bounds how many tests it generates.
  authoring_options::AddMaxTestsOption(options, line.sc);
  AddSetupOptions(options, line.sc);
  AddExportTestsOption(options, line.own);
  ci_results_group::GetParser(*command, line, CI_RESULTS);
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("dynamic checks process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  BrowserOptions browser_cfg = browser_group::Extract(line.browser, config, base.debug);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  // The folder must already exist; SavedRunFolder raises the given text when no run id is given.
  const std::filesystem::path run_dir =
      command_prologue::SavedRunFolder(run_cfg, "No run_id provided; required.");
  const int max_actions = authoring_options::ClampMaxActions(line.sc, config);
  // Counts below 1 give the default, and large counts are capped with a note on stderr.
  const int max_tests = authoring_options::ClampMaxTests(line.sc, config);
  const int workers = run_config_group::Workers(line.run, config);
  const SetupSource setup = SetupSourceOf(line.sc, config);
  const CiResultsOptions ci = ci_results_group::Extract(line.ci, config, CI_RESULTS);

  // Lives for the whole Process, so it covers the AI usage of both the model choice and the test
  // run.
  UsageFile usage_file(run_dir, services.ledger);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(ai_opts, base.debug, services);
    // The page data is loaded after the model choice, then moved into RunDynamicChecks, so the URL
    // is copied out first.
    PageData page_data = page_data::Load(run_dir);
    // A saved run without a URL yields an empty text, which is used only for CI publishing.
    const std::string url = page_data.url.value_or("");
    std::cout << "Running ..." << std::endl;
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Dynamic checks");
    const AiContext ai = services.ContextFor(display.progress());
    {
      FileLog log(run_dir / dynamic_checks::LOG_FILE,
                  command_prologue::CommandLog(base, ai_opts.ai_debug));
      co_await dynamic_checks::RunDynamicChecks(
          TestPhaseOptionsOf(browser_cfg, run_cfg, run_dir, max_actions, workers, setup, ai),
          std::move(page_data), max_tests, log);
    }
    display.progress().Finish();
    std::cout << "Process complete." << std::endl;
    // The test cases are read back from the generated tests file rather than returned by the run,
    // so the summary shows what was written to disk.
    const std::vector<TestCase> test_cases =
        run_summary::TestCasesIn(run_dir / GENERATED_TESTS_FILE);
    run_summary::Print({run_summary::FolderLine(run_dir),
                        run_summary::FilesLine(run_dir, {GENERATED_TESTS_FILE, AI_EXEC_RESULTS_DIR,
                                                         dynamic_checks::LOG_FILE}),
                        run_summary::TestsLine(run_dir, test_cases),
                        run_summary::FailedTestsLines(run_dir, test_cases)});
    // Export and CI publishing run only after the summary has been printed, on the same test
    // cases.
    ExportTestsIfAsked(line.own, run_dir, browser_cfg);
    PublishCiResults(
        ci, {.command = command, .run_dir = run_dir, .page_url = url, .test_cases = test_cases},
        services.ledger);
  }());
}

}  // namespace

CommandModule DynamicChecksCommand() { return {Parser, Process}; }

}  // namespace vantrel
