#include "cli/commands/sc_command.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "agent/case_folder.h"
#include "ai/auto_pick.h"
#include "ai/usage_file.h"
#include "ai/usage_ledger.h"
#include "audit/rule_issues.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/baseline_option.h"
#include "cli/browser_group.h"
#include "cli/ci_results_group.h"
#include "cli/commands/export_tests_option.h"
#include "cli/commands/run_summary.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "cli/run_config_group.h"
#include "cli/sc_group.h"
#include "cli/site_discovery_group.h"
#include "export/baseline_comparison.h"
#include "feedback/feedback.h"
#include "pipeline/dynamic_checks.h"
#include "pipeline/replay_from_run.h"
#include "pipeline/site_checks.h"
#include "pipeline/standard_checks.h"
#include "site/discovery.h"
#include "site/site_ai_merge.h"
#include "site/site_layer.h"
#include "support/command_progress.h"
#include "support/errors.h"
#include "support/paths.h"
#include "support/printing_log.h"
#include "support/run_directory.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

const std::vector<std::string> COMMANDS = {"sc"};
constexpr ci_results_group::Offered CI_RESULTS = {.tests = true, .issues = true};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand("sc", "Run standard checks on a specific URL");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  run_config_group::AddWorkersOption(*command, line);
  sc_group::GetParser(*command, line);
  site_discovery_group::GetParser(*command, line);
  ai_group::GetParser(*command, line);
  browser_group::GetParser(*command, line);
  OptionBinder options(*command, line.known);
  options.Value(line.sc.replay_from,
                "Replay the tests of an earlier run (its run folder, or its path under the data "
                "directory) instead of writing new ones: recorded actions run without the AI "
                "where the page still matches; the agent takes over each step that drifted.");
  AddExportTestsOption(options, line.own);
  ci_results_group::GetParser(*command, line, CI_RESULTS);
  AddBaselineOption(options, line.ci);
  return COMMANDS;
}

// The option groups of one sc run.
struct ScSettings {
  BaseOptions base;
  AiOptions ai;
  BrowserOptions browser;
  RunOptions run;
  ScOptions sc;
  CiResultsOptions ci;
  std::optional<std::filesystem::path> baseline;
  std::optional<sc_group::SiteRunSettings> site;  // a site run: its pages and bound
};

ScSettings Settings(const CommandLine& line) {
  BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  // No URL: the short help, before anything else.
  if (!sc_group::SiteRunAsked(line, config)) sc_group::TargetUrl(line.sc, config);
  AiOptions ai_opts = ai_group::Extract(line.ai, config);
  BrowserOptions browser_cfg = browser_group::Extract(line.browser, config, base.debug);
  RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  ScOptions sc_cfg = sc_group::Extract(line, config);
  const CiResultsOptions ci = ci_results_group::Extract(line.ci, config, CI_RESULTS);
  std::optional<sc_group::SiteRunSettings> site = sc_group::ExtractSiteRun(line, config);
  if (const auto& from = line.sc.replay_from.given; from && !from->empty()) {
    if (site)
      throw ConfigError("--replay-from replays the tests of one page's run, not of a site.");
    sc_cfg.replay_from = RunFolderToReplay(*from, run_cfg.data_dir);
  }
  auto baseline = BaselineFolder(line.ci, config, run_cfg.data_dir);
  // A run that cannot be resumed is refused before the AI client exists.
  if (site && site->resume) {
    std::optional<SiteRun> asked;
    if (site->pages_file) asked = NewSiteRun(site->pages_file->pages, site->shard);
    SiteRunToResume(*site->resume, asked);
  }
  return {.base = std::move(base),
          .ai = std::move(ai_opts),
          .browser = std::move(browser_cfg),
          .run = std::move(run_cfg),
          .sc = std::move(sc_cfg),
          .ci = ci,
          .baseline = std::move(baseline),
          .site = std::move(site)};
}

// The checks' outcome; when they raise, the display ends and the folder
// that keeps their log is named before the failure goes on.
Task<StandardChecksOutcome> RunChecks(ScSettings& settings, const std::filesystem::path& run_dir,
                                      CommandProgress& display, AiContext ai) {
  const BaseOptions& base = settings.base;
  std::optional<StandardChecksOutcome> outcome;
  try {
    outcome = co_await StandardChecks({.browser = settings.browser,
                                       .run = settings.run,
                                       .sc = std::move(settings.sc),
                                       .out_dir = run_dir,
                                       .debug = base.debug,
                                       .include_console = base.print,
                                       .ai = ai});
  } catch (...) {
    // The folder holds the log of what happened: say where it is.
    display.progress().Finish();
    std::cout << run_summary::FolderLine(run_dir) << " (kept with its log, "
              << STANDARD_CHECKS_LOG_FILE << ")" << std::endl;
    throw;
  }
  display.progress().Finish();
  co_return std::move(*outcome);
}

// The folder's files and figures, after the report's address.
void PrintRunSummary(const std::filesystem::path& run_dir, const StandardChecksOutcome& outcome,
                     const std::vector<TestCase>& test_cases, UsageLedger& ledger) {
  const std::optional<DriftTotals> replay = run_summary::ReplayTotals(run_dir, test_cases);
  if (replay) ledger.RecordReplay(DriftTotalsJson(*replay));
  run_summary::Print({run_summary::FolderLine(run_dir),
                      run_summary::FilesLine(
                          run_dir, {REPORT_PAGE_FILE, SUMMARY_FILE, REVIEWED_ISSUES_FILE,
                                    RULE_ISSUES_FILE, feedback::FEEDBACK_FILE, GENERATED_TESTS_FILE,
                                    AI_EXEC_RESULTS_DIR, STANDARD_CHECKS_LOG_FILE}),
                      run_summary::GradeLine(run_dir), run_summary::IssuesLine(run_dir),
                      run_summary::FeedbackLine(run_dir),
                      run_summary::TestsLine(run_dir, test_cases), run_summary::ReplayLine(replay),
                      run_summary::FailedTestsLines(run_dir, test_cases),
                      outcome.failed_phase ? "Failed phase: " + *outcome.failed_phase : ""});
}

// The site run's folder: the one --resume names, or a new one holding the
// pages (or the shard of them) all pending.
// The pages to check: those --site discovers from the URL, or the pages file's.
Task<SitePages> PagesToCheck(const ScSettings& settings, Progress& progress) {
  const sc_group::SiteRunSettings& site = *settings.site;
  if (!site.discovery) co_return site.pages_file->pages;
  ConsoleLog log({.agent = "", .debug = settings.base.debug, .ai_debug = false});
  progress.BeginPhase("Discovery");
  co_return co_await DiscoverSite(*site.discovery, settings.browser, progress, log);
}

Task<std::filesystem::path> SiteRunFolder(const ScSettings& settings, Progress& progress) {
  const sc_group::SiteRunSettings& site = *settings.site;
  if (site.resume) co_return *site.resume;
  const SitePages pages = co_await PagesToCheck(settings, progress);
  const std::filesystem::path site_dir = ScSiteDirectory(settings.run, LocalFileTimestamp());
  CreateNewRunDirectory(site_dir);
  WriteSiteRun(site_dir, NewSiteRun(pages, site.shard));
  co_return site_dir;
}

// The closing lines of a site run: its counts, each failed page, its folder.
void PrintSiteSummary(const std::filesystem::path& site_dir) {
  std::vector<std::string> lines = SiteSummaryLines(site_dir);
  lines.push_back(run_summary::FolderLine(site_dir));
  run_summary::Print(lines);
}

// Every page of the site run in one loop, one browser and one AI client.
void ProcessSite(ScSettings& settings, AiServices& services) {
  const sc_group::SiteRunSettings& site = *settings.site;
  if (site.pages_file && site.pages_file->duplicates_dropped > 0) {
    std::cout << "Dropped " << site.pages_file->duplicates_dropped
              << " duplicate addresses from the pages file." << std::endl;
  }
  std::filesystem::create_directories(settings.run.data_dir);
  RunToCompletion([&]() -> Task<void> {
    co_await AutoPick(settings.ai, settings.base.debug, services);
    CommandProgress display(settings.base.quiet);
    const std::filesystem::path site_dir = co_await SiteRunFolder(settings, display.progress());
    UsageFile usage_file(site_dir, services.ledger);
    std::optional<SiteChecksOutcome> outcome;
    try {
      outcome = co_await SiteChecks({.pages = {.browser = settings.browser,
                                               .run = settings.run,
                                               .sc = settings.sc,
                                               .out_dir = site_dir,
                                               .debug = settings.base.debug,
                                               .include_console = settings.base.print,
                                               .ai = services.ContextFor(display.progress())},
                                     .site_dir = site_dir,
                                     .page_workers = site.page_workers});
    } catch (...) {
      display.progress().Finish();
      std::cout << run_summary::FolderLine(site_dir) << " (kept with its log, "
                << SITE_CHECKS_LOG_FILE << ")" << std::endl;
      throw;
    }
    // Look-alike findings of different pages go to the AI in bounded groups,
    // unless the AI is what stopped the run.
    if (!outcome->stop)
      co_await FindSiteDuplicates(services.ContextFor(display.progress()), site_dir, nullptr);
    display.progress().Finish();
    std::cout << "Report: " << WriteSiteReport(site_dir) << std::endl;
    PrintSiteSummary(site_dir);
    const std::size_t failed =
        std::count_if(outcome->run.pages.begin(), outcome->run.pages.end(),
                      [](const SiteRunPage& page) { return page.state == SitePageState::kFailed; });
    if (!outcome->stop && failed == 0) {
      PublishSiteCiResults(settings.ci, site_dir, services.ledger);
      co_return;
    }
    // The CI job gets what was done and the gates' verdict on it; the stop
    // or the failed pages decide the exit code.
    for (const std::string& gate : DeliverSiteCiResults(settings.ci, site_dir))
      std::cerr << gate << std::endl;
    if (outcome->stop) std::rethrow_exception(outcome->stop);
    throw Error(std::to_string(failed) + " of " + std::to_string(outcome->run.pages.size()) +
                " pages failed; the results of the others are in the run folder.");
  }());
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  ScSettings settings = Settings(line);
  if (settings.site) return ProcessSite(settings, services);
  const BaseOptions& base = settings.base;
  const RunOptions& run_cfg = settings.run;
  const std::string url = settings.sc.url;

  std::filesystem::create_directories(run_cfg.data_dir);
  // One loop for the whole command: the model choice, then the work.
  RunToCompletion([&]() -> Task<void> {
    // The AI client first: a missing key must leave no run folder behind.
    co_await AutoPick(settings.ai, base.debug, services);
    const std::filesystem::path run_dir = ScRunDirectory(run_cfg, LocalFileTimestamp());
    // Two runs started in the same second must not share a folder.
    CreateNewRunDirectory(run_dir);
    UsageFile usage_file(run_dir, services.ledger);

    CommandProgress display(base.quiet);
    const StandardChecksOutcome outcome =
        co_await RunChecks(settings, run_dir, display, services.ContextFor(display.progress()));
    std::cout << "Report: " << outcome.report_address.value_or("(not written)") << std::endl;
    const std::vector<TestCase> test_cases =
        run_summary::TestCasesIn(run_dir / GENERATED_TESTS_FILE);
    PrintRunSummary(run_dir, outcome, test_cases, services.ledger);
    ExportTestsIfAsked(line.own, run_dir, settings.browser);
    if (settings.baseline) {
      co_await CompareRunWithBaseline(run_dir, *settings.baseline, test_cases,
                                      services.ContextFor(display.progress()), nullptr);
    }
    const RunResults results{.command = command,
                             .run_dir = run_dir,
                             .page_url = url,
                             .test_cases = test_cases,
                             .reviewed_issues = true};
    if (!outcome.failure) {
      PublishCiResults(settings.ci, results, services.ledger);
      co_return;
    }
    // The CI job gets what was done and the gates' verdict on it; the failed
    // phase decides the exit code.
    for (const std::string& gate : DeliverCiResults(settings.ci, results))
      std::cerr << gate << std::endl;
    std::rethrow_exception(outcome.failure);
  }());
}

}  // namespace

CommandModule ScCommand() { return {Parser, Process}; }

}  // namespace vantrel
