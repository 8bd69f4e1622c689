/*
 * Builds the sc command's options, the site-run group included, and turns the parsed and
 * configured values into ScOptions and, for a site run, SiteRunSettings. GetParser binds each
 * option to a member of ScArgs or SiteRunArgs. The readers then take each value through Choose
 * with the configuration, convert and range-check it, and raise ConfigError for a bad value.
 * Whether a site run was asked decides whether Extract needs a target URL. ExtractSiteRun refuses
 * a command-line URL in a site run unless --site is on.
 */
#include "cli/sc_group.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "audit/audit_catalogue.h"
#include "authoring/generate.h"
#include "cli/commands/authoring_options.h"
#include "cli/review_settings.h"
#include "cli/rule_checks_option.h"
#include "cli/run_config_group.h"
#include "cli/site_discovery_group.h"
#include "feedback/feedback.h"
#include "pipeline/site_checks.h"
#include "support/errors.h"
#include "support/file_url.h"
#include "support/json_fields.h"
#include "support/url_validation.h"

namespace vantrel::sc_group {
namespace {

namespace fs = std::filesystem;

// Sorted so the help and the error texts list the checks in one stable order.
std::vector<std::string> SortedCheckNames() {
  std::vector<std::string> names;
  for (const auto& basic : BASIC_CHECKS) names.emplace_back(basic.check);
  std::sort(names.begin(), names.end());
  return names;
}

std::string Joined(const std::vector<std::string>& names, const std::string& separator,
                   const std::string& quote = "") {
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += separator;
    joined += quote + name + quote;
  }
  return joined;
}

std::string Shown(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// An integer setting: a JSON integer or a text that is one; null gives fallback.
long long Integer(const ordered_json& value, long long fallback, const std::string& name) {
  if (value.is_null()) return fallback;
  if (auto number = WholeNumberOf(value, NumberLeniency::kTrimmed)) return *number;
  throw ConfigError("Invalid " + name + " (" + Shown(value) + "); must be an integer.");
}

int Bounded(long long count) {
  // Clamps at the int maximum so a count such as 10000000000 becomes 2147483647 instead of
  // wrapping; callers deal with values below 1 before calling.
  return static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max()));
}

Flags EnabledChecks(const std::optional<std::string>& listed) {
  // With no list, a default-constructed Flags is returned.
  if (!listed) return Flags();
  const std::vector<std::string> names = SortedCheckNames();
  std::map<std::string, bool> enabled;
  // Every known check starts false, so only listed ones end up true and the map also serves as the
  // set of valid names.
  for (const auto& name : names) enabled[name] = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = listed->find(',', start);
    // For the last part, npos as the length takes the rest: "a,b" splits into "a" then "b".
    const std::string part =
        listed->substr(start, comma == std::string::npos ? comma : comma - start);
    // Parts are matched exactly, with no trimming, so "a, b" fails on " b".
    if (!enabled.contains(part)) {
      throw ConfigError("Invalid static check: " + part + "\\Available Checks: [" +
                        Joined(names, ", ", "'") + "]");
    }
    enabled[part] = true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return Flags(enabled);
}

std::optional<fs::path> ExistingFile(const std::optional<std::string>& given,
                                     const std::string& refusal) {
  // Null and empty text both mean no file.
  if (!given || given->empty()) return std::nullopt;
  const fs::path path = fs::absolute(*given).lexically_normal();
  std::error_code error;
  // is_regular_file follows symlinks and treats a filesystem error as not a file; the message ends
  // with the absolute path.
  if (!fs::is_regular_file(path, error)) throw ConfigError(refusal + path.string());
  return path;
}

std::optional<std::string> TargetIcon(const std::optional<std::string>& icon) {
  if (!icon || icon->empty()) return std::nullopt;
  // Any text starting with "http", https included, is checked as a URL; anything else must be an
  // existing local file and becomes a file URL.
  if (icon->starts_with("http")) {
    if (!ValidateUrl(*icon))
      throw ConfigError("Invalid url provided for target icon url: " + *icon);
    return icon;
  }
  const fs::path path = fs::absolute(*icon).lexically_normal();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    throw ConfigError("Invalid or missing local file for target icon url: " + *icon);
  }
  return FileUrl(path);
}

}  // namespace

void GetParser(CLI::App& command, CommandLine& line) {
  OptionBinder options(command, line.known);
  ScArgs& sc = line.sc;
  options.Flag(sc.auto_accept_cookies, "Attempt to automatically accept cookie banners");
  options.Value(sc.checks,
                "Comma-separated list of checks.  Available: " + Joined(SortedCheckNames(), ","));
  options
      .Value(sc.max_actions, "Maximum number of actions to execute per test case (Default: " +
                                 std::to_string(DEFAULT_MAX_ACTIONS) + ").")
      ->default_str(std::to_string(DEFAULT_MAX_ACTIONS));
  options
      .Value(sc.max_tests, "Maximum number of tests to generate and execute (default: " +
                               std::to_string(DEFAULT_MAX_TESTS) +
                               "; cap: " + std::to_string(MAX_TESTS_CAP) + ")")
      ->default_str(std::to_string(DEFAULT_MAX_TESTS));
  options
      .Value(sc.num_feedback, "Number of general AI user feedback to generate. Default: " +
                                  std::to_string(feedback::DEFAULT_GENERAL_FEEDBACK))
      ->default_str(std::to_string(feedback::DEFAULT_GENERAL_FEEDBACK));
  options.Flag(sc.personas_all, "Use all custom personas in file; default to app/label matching.");
  options.Value(sc.personas_file, "Path to file containing a set of custom personas.");
  options.Flag(sc.personas_include_not_set,
               "If true then matching will auto include not-set values.");
  AddReviewOptions(options, sc);
  AddRuleChecksOption(options, sc);
  options.Value(sc.setup_prompt, "A prompt used to setup the browser prior to checks.");
  options.Value(sc.setup_script_file,
                "Path to a setup script the browser will run prior to checks.");
  options.Value(sc.target_name, "The name of the app being tested.");
  options.Value(sc.target_icon_url, "Icon url for the target app being tested.");
  // Not required at parse time because a site run leaves the URL out; TargetUrl requires it
  // outside a site run.
  options.Positional(sc.url, "URL of the website to test", false);

  SiteRunArgs& site = line.site_run;
  // The options below appear under the "Site run" heading in the help.
  OptionBinder site_options(command, line.known, "Site run");
  site_options.Flag(site.site,
                    "Check the whole site of the URL: discover its pages (robots.txt, its "
                    "sitemaps, then the links of the rendered pages; see the discovery options), "
                    "then check each chosen page as with --pages-file.");
  site_options.Value(
      site.pages_file,
      "Check every page of a pages file instead of one URL (the URL is then left out): "
      "the file `discover --out` writes, a JSON list of addresses, or one address "
      "a line. All on one site; duplicates are dropped. Each page gets its own "
      "pages/<label> folder in the run folder, checked as one-page sc checks "
      "its URL; a page that fails fails alone. --max-tests counts for the whole "
      "run: it is split evenly among the pages in their order, the first pages "
      "taking the remainder (a page whose share is 0 gets no tests).");
  site_options.Value(site.shard,
                     "Check only share i of n of the pages file (i/n, e.g. 2/4): contiguous "
                     "blocks in the file's order, the same on every machine.");
  site_options
      .Value(site.page_workers,
             "How many pages are checked at once, each in a context of the run's one browser "
             "(default: " +
                 std::to_string(DEFAULT_PAGE_WORKERS) + "; at most " +
                 std::to_string(MAX_PAGE_WORKERS) +
                 "). A page mostly waits for the AI, so four pages at once finish a site in "
                 "about a third of the time of one after another; more add memory faster "
                 "than speed.")
      ->check(CLI::Range(1, MAX_PAGE_WORKERS));
  site_options.Value(site.resume,
                     "Go on with an interrupted site run (its run folder): finished and failed "
                     "pages are kept, the others are checked again from the start.");
}

ScOptions Extract(const CommandLine& line, const Configuration& config) {
  const ScArgs& given = line.sc;
  ScOptions sc;
  sc.checks = EnabledChecks(OptionalText(Choose(given.checks, config)));
  sc.auto_accept_cookies = IsTrue(Choose(given.auto_accept_cookies, config));
  sc.personas_all = IsTrue(Choose(given.personas_all, config));
  sc.personas_include_not_set = IsTrue(Choose(given.personas_include_not_set, config));
  sc.rule_checks = RuleChecksEnabled(given, config);
  sc.setup_prompt = OptionalText(Choose(given.setup_prompt, config));
  // An empty setup prompt counts as none.
  if (sc.setup_prompt && sc.setup_prompt->empty()) sc.setup_prompt.reset();
  // Unlike setup_prompt, an empty target name is kept as an empty text.
  sc.target_name = OptionalText(Choose(given.target_name, config));

  const long long max_actions = Integer(Choose(given.max_actions, config, DEFAULT_MAX_ACTIONS),
                                        DEFAULT_MAX_ACTIONS, "max actions");
  // Values below 1 fall back to the default instead of failing: 0 gives DEFAULT_MAX_ACTIONS.
  sc.max_actions = max_actions < 1 ? DEFAULT_MAX_ACTIONS : Bounded(max_actions);
  const ordered_json max_tests = Choose(given.max_tests, config, DEFAULT_MAX_TESTS);
  const long long tests = Integer(max_tests, DEFAULT_MAX_TESTS, "max tests");
  // Unlike max actions, a count below 1 here is an error, with the value shown as given.
  if (tests < 1) throw ConfigError("Max tests must be a positive value: " + Shown(max_tests));
  sc.max_tests = authoring_options::CappedMaxTests(tests);
  // Read from the run group's record, not from ScArgs.
  sc.workers = run_config_group::Workers(line.run, config);
  const long long feedback =
      Integer(Choose(given.num_feedback, config, feedback::DEFAULT_GENERAL_FEEDBACK),
              feedback::DEFAULT_GENERAL_FEEDBACK, "num feedback");
  // Values below 1 fall back to the default, as for max actions.
  sc.num_feedback = feedback < 1 ? feedback::DEFAULT_GENERAL_FEEDBACK : Bounded(feedback);
  sc.personas_file_path =
      ExistingFile(OptionalText(Choose(given.personas_file, config)),
                   "Custom personas file was specified but was not found or not a file: ");
  sc.report_max = ReportMax(given, config);
  sc.report_threshold = ReportThreshold(given, config);
  sc.setup_script_file_path =
      ExistingFile(OptionalText(Choose(given.setup_script_file, config)),
                   "Setup script file was specified but was not found or not a file: ");
  // Either a validated http(s) address or the file URL of an existing local file.
  sc.target_icon_url = TargetIcon(OptionalText(Choose(given.target_icon_url, config)));
  // A site run has no single target URL, so the URL is required and validated only outside one.
  if (!SiteRunAsked(line, config)) sc.url = TargetUrl(given, config);
  return sc;
}

bool SiteRunAsked(const CommandLine& line, const Configuration& config) {
  const std::optional<std::string> pages_file =
      OptionalText(Choose(line.site_run.pages_file, config));
  const std::optional<std::string> resume = OptionalText(Choose(line.site_run.resume, config));
  // Any one of --site, a non-empty pages file or a non-empty resume folder asks for a site run.
  return IsTrue(Choose(line.site_run.site, config, false)) ||
         (pages_file && !pages_file->empty()) || (resume && !resume->empty());
}

// Returns nothing when no site run was asked; otherwise discovery is set only with --site and
// pages_file only for a non-empty pages file.
std::optional<SiteRunSettings> ExtractSiteRun(const CommandLine& line,
                                              const Configuration& config) {
  const SiteRunArgs& given = line.site_run;
  const std::optional<std::string> shard = OptionalText(Choose(given.shard, config));
  if (!SiteRunAsked(line, config)) {
    // A shard outside a site run is refused rather than ignored.
    if (shard) throw ConfigError("--shard takes a share of a pages file: give --pages-file too.");
    return std::nullopt;
  }
  SiteRunSettings site;
  const std::optional<std::string> pages_file = OptionalText(Choose(given.pages_file, config));
  if (IsTrue(Choose(given.site, config, false))) {
    // --site discovers the pages itself, so a pages file alongside it is refused.
    if (pages_file && !pages_file->empty())
      throw ConfigError("--site finds the pages itself: give it or --pages-file, not both.");
    // Discovery starts from the target URL, so --site still needs one.
    const std::string url = TargetUrl(line.sc, config);
    site.discovery = site_discovery_group::Extract(line.discovery, config, url);
  } else if (line.sc.url.given) {
    throw ConfigError("A site run checks the pages of its pages file: leave the URL out (" +
                      *line.sc.url.given + ").");
  }
  if (pages_file && !pages_file->empty())
    site.pages_file = ReadPagesFile(fs::absolute(*pages_file).lexically_normal());
  if (shard) site.shard = ParseShard(*shard);
  // Reached by a shard with only a resume folder: with neither a pages file nor discovery there is
  // nothing to share out.
  if (site.shard && !site.pages_file && !site.discovery)
    throw ConfigError("--shard takes a share of a pages file: give --pages-file too.");
  const long long workers = Integer(Choose(given.page_workers, config, DEFAULT_PAGE_WORKERS),
                                    DEFAULT_PAGE_WORKERS, "page workers");
  // Out-of-range counts are errors here, not defaults, so a configured value meets the same 1 to
  // MAX_PAGE_WORKERS bound as the command line.
  if (workers < 1 || workers > MAX_PAGE_WORKERS) {
    throw ConfigError("Page workers must be an integer from 1 to " +
                      std::to_string(MAX_PAGE_WORKERS) + "; found: " + std::to_string(workers));
  }
  site.page_workers = static_cast<int>(workers);
  const std::optional<std::string> resume = OptionalText(Choose(given.resume, config));
  // An empty resume text means no resume.
  if (resume && !resume->empty()) site.resume = fs::absolute(*resume).lexically_normal();
  return site;
}

std::string TargetUrl(const ScArgs& given, const Configuration& config) {
  const std::optional<std::string> url_given = OptionalText(Choose(given.url, config));
  if (!url_given || url_given->empty()) {
    // Checking a site nobody named would spend AI requests on it.
    throw ConfigError(
        "No URL to check: give one on the command line or as \"url\" in the --cfg file.\n"
        "Examples:\n"
        "  vantrel https://example.com --headless         check a site (runs sc)\n"
        "  vantrel sc http://127.0.0.1:8080/ --max-tests 5  a local page, fewer tests\n"
        "  vantrel sc --cfg vantrel.json                  the URL and settings from a file\n"
        "  vantrel sc --pages-file pages.txt              every page of a pages file\n"
        "  bash scripts/demo                              an offline demo run");
  }
  const std::string url = WithDefaultScheme(*url_given);
  const std::string scheme = SchemeOf(url);
  // After WithDefaultScheme only http and https pass, and ValidateUrl must also accept the
  // address; the message shows it after that step.
  if ((scheme != "http" && scheme != "https") || !ValidateUrl(url)) {
    throw ConfigError("Invalid url provided: " + url);
  }
  return url;
}

}  // namespace vantrel::sc_group
