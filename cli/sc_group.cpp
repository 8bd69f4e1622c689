#include "cli/sc_group.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "audit/audit_catalogue.h"
#include "cli/commands/authoring_options.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "cli/review_settings.h"
#include "cli/rule_checks_option.h"
#include "cli/run_config_group.h"
#include "feedback/feedback.h"
#include "support/errors.h"
#include "support/file_url.h"
#include "support/url_validation.h"

namespace vantrel::sc_group {
namespace {

namespace fs = std::filesystem;

constexpr int DEFAULT_COUNT = 20;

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
  if (value.is_number_integer()) return value.get<long long>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    std::size_t used = 0;
    try {
      const long long parsed = std::stoll(text, &used);
      if (used == text.size()) return parsed;
    } catch (const std::exception&) {
      // Not a number: refused below.
    }
  }
  throw ConfigError("Invalid " + name + " (" + Shown(value) + "); must be an integer.");
}

int Bounded(long long count) {
  return static_cast<int>(std::min<long long>(count, std::numeric_limits<int>::max()));
}

Flags EnabledChecks(const std::optional<std::string>& listed) {
  if (!listed) return Flags();
  const std::vector<std::string> names = SortedCheckNames();
  std::map<std::string, bool> enabled;
  for (const auto& name : names) enabled[name] = false;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = listed->find(',', start);
    const std::string part =
        listed->substr(start, comma == std::string::npos ? comma : comma - start);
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
  if (!given || given->empty()) return std::nullopt;
  const fs::path path = fs::absolute(*given).lexically_normal();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) throw ConfigError(refusal + path.string());
  return path;
}

std::optional<std::string> TargetIcon(const std::optional<std::string>& icon) {
  if (!icon || icon->empty()) return std::nullopt;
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

void GetParser(CLI::App& command, Args& args) {
  OptionBuilder options(command, args);
  options.Flag("--auto-accept-cookies", "Attempt to automatically accept cookie banners");
  options.Value("--checks",
                "Comma separate list of checks.  Available: " + Joined(SortedCheckNames(), ","));
  options.Default(options.Value("--max-actions",
                                "Maximum number of actions to execute per test case (Default: 20).",
                                ValueKind::kInteger),
                  "--max-actions", DEFAULT_COUNT);
  options.Default(
      options.Value("--max-tests",
                    "Maximum number of tests to generate and execute (default: 20; cap: 50)",
                    ValueKind::kInteger),
      "--max-tests", DEFAULT_COUNT);
  options.Default(options.Value("--num-feedback",
                                "Number of general AI user feedback to generate. Default: " +
                                    std::to_string(feedback::DEFAULT_GENERAL_FEEDBACK),
                                ValueKind::kInteger),
                  "--num-feedback", feedback::DEFAULT_GENERAL_FEEDBACK);
  options.Flag("--personas-all", "Use all custom personas in file; default to app/label matching.");
  options.Value("--personas-file", "Path to file containing a set of custom personas.");
  options.Flag("--personas-include-not-set",
               "If true then matching will auto include not-set values.");
  AddReviewOptions(options);
  AddRuleChecksOption(options);
  options.Value("--setup-prompt", "A prompt used to setup the browser prior to checks.");
  options.Value("--setup-script-file",
                "Path to a setup script the browser will run prior to checks.");
  options.Value("--target-name", "The name of the app being tested.");
  options.Value("--target-icon-url", "Icon url for the target app being tested.");
  options.Positional("url", "URL of the website to test", false);
}

ScOptions Extract(const Args& args, const ordered_json& source) {
  auto setting = [&](const std::string& key) { return ExtractArgThenKey(args, source, key); };
  ScOptions sc;
  sc.checks = EnabledChecks(OptionalText(setting("checks")));
  sc.auto_accept_cookies = IsTrue(setting("auto_accept_cookies"));
  sc.personas_all = IsTrue(setting("personas_all"));
  sc.personas_include_not_set = IsTrue(setting("personas_include_not_set"));
  sc.rule_checks = RuleChecksEnabled(args, source);
  sc.setup_prompt = OptionalText(setting("setup_prompt"));
  if (sc.setup_prompt && sc.setup_prompt->empty()) sc.setup_prompt.reset();
  sc.target_name = OptionalText(setting("target_name"));

  const long long max_actions = Integer(setting("max_actions"), DEFAULT_COUNT, "max actions");
  sc.max_actions = max_actions < 1 ? DEFAULT_COUNT : Bounded(max_actions);
  const ordered_json max_tests = setting("max_tests");
  const long long tests = Integer(max_tests, DEFAULT_COUNT, "max tests");
  if (tests < 1) throw ConfigError("Max tests must be a positive value: " + Shown(max_tests));
  sc.max_tests = authoring_options::CappedMaxTests(tests);
  sc.workers = run_config_group::Workers(args, source);
  const long long feedback =
      Integer(setting("num_feedback"), feedback::DEFAULT_GENERAL_FEEDBACK, "num feedback");
  sc.num_feedback = feedback < 1 ? feedback::DEFAULT_GENERAL_FEEDBACK : Bounded(feedback);
  sc.personas_file_path =
      ExistingFile(OptionalText(setting("personas_file")),
                   "Custom personas file was specified but was not found or not a file: ");
  const ordered_json report_max = setting("report_max");
  sc.report_max = ReportMax(report_max.is_null() ? ordered_json(DEFAULT_REPORT_MAX) : report_max);
  const ordered_json threshold = setting("report_threshold");
  sc.report_threshold =
      ReportThreshold(threshold.is_null() ? ordered_json(DEFAULT_REPORT_THRESHOLD) : threshold);
  sc.setup_script_file_path =
      ExistingFile(OptionalText(setting("setup_script_file")),
                   "Setup script file was specified but was not found or not a file: ");
  sc.target_icon_url = TargetIcon(OptionalText(setting("target_icon_url")));
  sc.url = TargetUrl(args, source);
  return sc;
}

std::string TargetUrl(const Args& args, const ordered_json& source) {
  const std::optional<std::string> given = OptionalText(ExtractArgThenKey(args, source, "url"));
  if (!given || given->empty()) {
    // Checking a site nobody named would spend AI requests on it.
    throw ConfigError(
        "No URL to check: give one on the command line or as \"url\" in the --cfg file.\n"
        "Examples:\n"
        "  vantrel https://example.com --headless         check a site (runs sc)\n"
        "  vantrel sc http://127.0.0.1:8080/ --max-tests 5  a local page, fewer tests\n"
        "  vantrel sc --cfg vantrel.json                  the URL and settings from a file\n"
        "  bash scripts/demo                              an offline demo run");
  }
  const std::string url = WithDefaultScheme(*given);
  const std::string scheme = SchemeOf(url);
  if ((scheme != "http" && scheme != "https") || !ValidateUrl(url)) {
    throw ConfigError("Invalid url provided: " + url);
  }
  return url;
}

}  // namespace vantrel::sc_group
