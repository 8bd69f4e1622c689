/*
 * Runs the test cases of a JSON tests file against one URL and files the results, report and
 * summary under a run folder named by --run-id. Process first reads and checks every setting,
 * which fixes the order in which faults are reported, and only then creates the run folder. A
 * single RunToCompletion loop then picks the model, runs the tests under a file log, optionally
 * replays kept recordings, and keeps new recordings. After that loop body it writes the report,
 * prints the summary, exports tests and publishes CI results. services.ledger is shared by the
 * usage file, replay totals, the report and CI publishing.
 */
#include "cli/commands/custom_tests_command.h"

#include <filesystem>
#include <iostream>

#include "agent/case_folder.h"
#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "ai/usage_ledger.h"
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
#include "pipeline/custom_tests.h"
#include "pipeline/kept_recordings.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/summary.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/paths.h"
#include "support/printing_log.h"
#include "support/run_directory.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"custom-tests"};
// Only test results are offered to CI publishing for this command, not issues.
constexpr ci_results_group::Offered CI_RESULTS = {.tests = true, .issues = false};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand(
      "custom-tests",
      "Executes the provided custom tests and associates output with the given run_id.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  run_config_group::AddWorkersOption(*command, line);
  ai_group::GetParser(*command, line);
  browser_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  authoring_options::AddMaxActionsOption(options, line.sc);
  AddSetupOptions(options, line.sc);
  AddExportTestsOption(options, line.own);
  options.Value(line.authoring.tests_file,
                "Required: a JSON file of the tests to execute, an object of test cases keyed by "
                "their ids.");
  options.Value(line.own.test_key,
                "Key of the one test case of the tests file to run (default: all, in file order).");
  options.Flag(line.own.replay,
               "Replay each test from the recording kept beside the tests file "
               "(<tests>.replays.json): recorded actions run without the AI where the page "
               "still matches; the agent takes over each step that drifted.");
  options.Positional(line.own.url, "Required: URL of the website to test", false);
  // The CI options are added before the --run-id lookup below, which is why the lookup must come
  // after the run-config group.
  ci_results_group::GetParser(*command, line, CI_RESULTS);
  // The run folder is this command's to name; the configuration file may give it too.
  command->get_option("--run-id")
      ->description(
          "Required: the run folder (under the data folder) that gets the results; "
          "a new one is created.");
  return COMMANDS;
}

// custom-tests may start a new run folder: the one its --run-id names.
fs::path CustomTestsFolder(const RunOptions& run_cfg) {
  // Unlike SavedRunFolder, a folder that does not exist yet is accepted; it is created later, in
  // Process.
  if (!run_cfg.run_id || run_cfg.run_id->empty())
    throw ConfigError("No run_id was provided; required.");
  fs::path run_dir = PhaseRunDirectory(run_cfg.data_dir, *run_cfg.run_id);
  std::error_code error;
  // Only an existing path that is not a directory is refused; a failed existence check counts as
  // "not there".
  if (fs::exists(run_dir, error) && !fs::is_directory(run_dir, error)) {
    throw Error("Path \"" + (run_cfg.data_dir / *run_cfg.run_id).string() +
                "\" is not a directory: " + run_dir.string());
  }
  return run_dir;
}

fs::path TestsFile(const AuthoringArgs& authoring) {
  const auto& given = authoring.tests_file.given;
  if (!given || given->empty()) throw ConfigError("No file provided containing tests to run.");
  // A relative path is resolved against the current working directory, and the absolute form also
  // keys the kept recordings.
  fs::path path = fs::absolute(*given).lexically_normal();
  if (!fs::is_regular_file(path))
    throw Error("Tests file provided does not exist or is not a file: " + path.string());
  return path;
}

ordered_json LoadTests(const fs::path& path) {
  try {
    return ReadJsonFile(path);
  } catch (const JsonFileError& failure) {
    throw Error("Tests file is not valid JSON: " + path.string() + "\n" + failure.detail());
  }
}

// The run's report, as every run gets one: the tests with their steps and
// drift, and the capture and findings of the run when the folder has them.
void WriteTestsReport(const fs::path& run_dir, const std::string& label, const std::string& url,
                      const BaseOptions& base, const UsageLedger& ledger) {
  const RunFolder run(run_dir);
  ConsoleLog log({.agent = DEFAULT_LOG_AGENT, .debug = base.debug});
  // With no reviewed issues, null is passed, and the last input is left empty.
  const std::optional<std::string> address = report::WriteReport(
      report::InputsOf(run, label, report::ReportedPage(run, url),
                       report::ReadReviewedIssues(run_dir).value_or(nullptr), {}),
      summary::Read(run), {.open_in_browser = false, .running = &ledger}, log);
  // Named as sc names it, so that scripts read one line for both.
  std::cout << "Report: " << address.value_or("(not written)") << std::endl;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("custom tests process");

  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  BrowserOptions browser_cfg = browser_group::Extract(line.browser, config, base.debug);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  // The run folder is checked before the URL, so a missing run id is reported ahead of a missing
  // URL.
  const fs::path run_dir = CustomTestsFolder(run_cfg);
  const std::string url =
      command_prologue::TargetUrl(line.own.url.given, "Url not provided; required.");
  const int max_actions = authoring_options::ClampMaxActions(line.sc, config);
  const int workers = run_config_group::Workers(line.run, config);
  const fs::path tests_path = TestsFile(line.authoring);
  const auto& test_key = line.own.test_key.given;
  const ordered_json tests_file = LoadTests(tests_path);
  // SelectTests and SelectedKeys get the same file and key, so tests and keys stay in step for the
  // recording calls below.
  std::vector<TestCase> tests = custom_tests::SelectTests(tests_file, test_key, url, tests_path);
  const std::vector<std::string> keys = custom_tests::SelectedKeys(tests_file, test_key);
  std::cout << "Tests loaded: " << tests.size() << std::endl;
  const SetupSource setup = SetupSourceOf(line.sc, config);
  const CiResultsOptions ci = ci_results_group::Extract(line.ci, config, CI_RESULTS);
  const bool replay = IsTrue(Choose(line.own.replay, config));
  // The run folder is created only after every check and the tests load have passed, so a bad
  // invocation leaves no empty folder.
  fs::create_directories(run_dir);

  // Declared outside the loop so that it spans the whole run, including the report and CI
  // publishing that use the same ledger.
  UsageFile usage_file(run_dir, services.ledger);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    // The model is picked inside the loop, after the checks, so no AI choice is made for an
    // invocation that was going to fail.
    co_await AutoPick(ai_opts, base.debug, services);
    std::cout << "Running ..." << std::endl;
    CommandProgress display(base.quiet);
    display.progress().BeginPhase("Custom tests");
    const AiContext ai = services.ContextFor(display.progress());
    {
      // The inner block closes the log file before the progress display finishes and the report
      // reads the folder.
      FileLog log(run_dir / custom_tests::LOG_FILE,
                  command_prologue::CommandLog(base, ai_opts.ai_debug));
      TestPhaseOptions exec =
          TestPhaseOptionsOf(browser_cfg, run_cfg, run_dir, max_actions, workers, setup, ai);
      if (replay)
        exec.worker.recordings = custom_tests::KeptRecordings(tests_path, keys, tests, log);
      co_await custom_tests::ExecTests(std::move(exec), tests, log);
      // New recordings are kept after every run, whether or not --replay was given.
      custom_tests::KeepRecordings(tests_path, keys, tests, run_dir, log);
    }
    display.progress().Finish();
    std::cout << "Process complete." << std::endl;
    // An empty result (no drift totals) leaves the ledger untouched, and ReplayLine receives the
    // empty value.
    const std::optional<DriftTotals> drift = run_summary::ReplayTotals(run_dir, tests);
    if (drift) services.ledger.RecordReplay(DriftTotalsJson(*drift));
    WriteTestsReport(run_dir, run_cfg.label, url, base, services.ledger);
    run_summary::Print({run_summary::FolderLine(run_dir),
                        run_summary::FilesLine(run_dir, {REPORT_PAGE_FILE, AI_EXEC_RESULTS_DIR,
                                                         custom_tests::LOG_FILE}),
                        run_summary::TestsLine(run_dir, tests), run_summary::ReplayLine(drift),
                        run_summary::FailedTestsLines(run_dir, tests)});
    ExportTestsIfAsked(line.own, run_dir, browser_cfg);
    PublishCiResults(ci,
                     {.command = command, .run_dir = run_dir, .page_url = url, .test_cases = tests},
                     services.ledger);
  }());
}

}  // namespace

CommandModule CustomTestsCommand() { return {Parser, Process}; }

}  // namespace vantrel
