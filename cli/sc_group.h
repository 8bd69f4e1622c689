// The sc option group: which checks run, how many tests and feedback
// personas, the review's cap and threshold, the setup, the personas file,
// the name and icon of the application in the report, and the target URL.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "pipeline/standard_checks.h"
#include "site/discovery.h"
#include "site/pages_file.h"
#include "site/shard.h"
#include "support/json.h"

namespace vantrel::sc_group {

void GetParser(CLI::App& command, CommandLine& line);

// Reads the group (and the run group's workers) from the command line, then
// the top level of config. Every refusal raises ConfigError before anything
// is created. A site run has no URL of its own (url stays empty).
ScOptions Extract(const CommandLine& line, const Configuration& config);

// The pages of a site run and how they run.
struct SiteRunSettings {
  std::optional<DiscoveryOptions> discovery;  // --site: the pages are found from the URL
  std::optional<PagesFile> pages_file;        // read and checked
  std::optional<Shard> shard;
  int page_workers = 0;
  std::optional<std::filesystem::path> resume;  // the site run folder to go on with
};

// Whether the command line or config asks for a site run (--site, a pages
// file or a resume).
bool SiteRunAsked(const CommandLine& line, const Configuration& config);

// The site run's settings, none for a one-page run. Raises ConfigError for
// a pages file that cannot be used, a bad shard or page bound, a shard
// without a pages file or resume, a URL given beside them, and --site
// without a URL or beside a pages file.
std::optional<SiteRunSettings> ExtractSiteRun(const CommandLine& line, const Configuration& config);

// The URL to check, with "https://" when it has no scheme. Without one on
// the command line or in config, raises ConfigError with a short help.
std::string TargetUrl(const ScArgs& given, const Configuration& config);

}  // namespace vantrel::sc_group
