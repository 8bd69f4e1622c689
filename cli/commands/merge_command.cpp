/*
 * Merges the site runs of several shards into one new site run. Parser binds the base, run-config
 * and CI-results groups and a required list of shard folders. Process derives a fresh site folder
 * from the run options and the current local time, then merges the shards into it. It writes the
 * site report and prints its path, then prints a summary. Last, it publishes CI results for the
 * merged site.
 */
#include "cli/commands/merge_command.h"

#include <filesystem>
#include <iostream>

#include "cli/base_group.h"
#include "cli/ci_results_group.h"
#include "cli/commands/command_prologue.h"
#include "cli/commands/run_summary.h"
#include "cli/configuration.h"
#include "cli/run_config_group.h"
#include "site/site_layer.h"
#include "site/site_merge.h"
#include "support/paths.h"
#include "support/run_directory.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> COMMANDS = {"merge"};
// Used by both Parser and Process, so the CI options offered are the same ones read back.
constexpr ci_results_group::Offered CI_RESULTS = {.tests = true, .issues = true};

std::vector<std::string> Parser(CLI::App& root, CommandLine& line) {
  CLI::App* command = root.add_subcommand(
      "merge", "Combine the site runs of the shards of one pages file into one new site run.");
  base_group::GetParser(*command, line);
  run_config_group::GetParser(*command, line, DefaultDataPath());
  ci_results_group::GetParser(*command, line, CI_RESULTS);
  // This option is bound with add_option_function rather than through OptionBinder, so its key is
  // added to line.known here by hand.
  line.known.Add(line.own.run_folders.key);
  auto& given = line.own.run_folders.given;
  command
      ->add_option_function<std::vector<std::string>>(
          std::string(line.own.run_folders.key.name),
          [&given](const std::vector<std::string>& folders) { given = folders; },
          "The site run folders of the shards, as sc printed them (\"Run folder: ...\").")
      ->required();
  return COMMANDS;
}

void Process(const std::string& command, const CommandLine& line, AiServices& services) {
  CheckCommand(command, COMMANDS);
  command_prologue::Announce("merge of site runs");
  const BaseOptions base = base_group::Extract(line);
  const Configuration config(base.cfg);
  const RunOptions run_cfg = run_config_group::Extract(line, DefaultDataPath(), config);
  const CiResultsOptions ci = ci_results_group::Extract(line.ci, config, CI_RESULTS);

  std::vector<fs::path> shards;
  for (const std::string& folder : line.own.run_folders.given.value_or(std::vector<std::string>{}))
    shards.emplace_back(folder);
  // The site folder above pages/<label>, named as sc names its own.
  const fs::path site_dir =
      ScRunDirectory(run_cfg, LocalFileTimestamp()).parent_path().parent_path();
  MergeSiteRuns(shards, site_dir);
  std::cout << "Report: " << WriteSiteReport(site_dir) << std::endl;
  std::vector<std::string> lines = {run_summary::FolderLine(site_dir)};
  for (std::string& summary : SiteSummaryLines(site_dir)) lines.push_back(std::move(summary));
  run_summary::Print(lines);
  // Published last, once the merged site and its report exist.
  PublishSiteCiResults(ci, site_dir, services.ledger);
}

}  // namespace

CommandModule MergeCommand() { return {Parser, Process}; }

}  // namespace vantrel
