#include "cli/ci_results_group.h"

#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "export/gates.h"
#include "export/result_file.h"
#include "support/errors.h"

namespace vantrel::ci_results_group {
namespace {

constexpr const char* GROUP = "CI results";

// The configuration's type check has refused values that are not text.
std::optional<std::filesystem::path> ResultFile(const Args& args, const ordered_json& source,
                                                const std::string& key, const std::string& what) {
  const std::optional<std::string> value = OptionalText(ExtractArgThenKey(args, source, key));
  if (!value) return std::nullopt;
  if (value->empty()) throw ConfigError("Invalid " + what + " file (\"\"); must be a file path.");
  CheckResultFileWritable(*value, what);
  return std::filesystem::path(*value);
}

int FailOnPriority(const ordered_json& value) {
  if (!value.is_number_integer() || value.get<long long>() < LOWEST_PRIORITY ||
      value.get<long long>() > HIGHEST_PRIORITY) {
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw ConfigError("Invalid fail on priority (" + shown + "); must be between " +
                      std::to_string(LOWEST_PRIORITY) + " and " + std::to_string(HIGHEST_PRIORITY) +
                      ".");
  }
  return static_cast<int>(value.get<long long>());
}

}  // namespace

std::string ExitCodesHelp(Offered offered) {
  std::string gates = offered.issues ? "--fail-on-priority" : "";
  if (offered.tests) gates += (gates.empty() ? "" : ", ") + std::string("--fail-on-test-failure");
  return "Exit codes: 0 success, 1 a gate failed (" + gates +
         "), 2 usage or setup error, 3 the command failed, 4 unexpected error, 130/143 "
         "interrupted (SIGINT/SIGTERM).";
}

void GetParser(CLI::App& command, Args& args, Offered offered) {
  OptionBuilder options(command, args, GROUP);
  if (offered.tests) {
    options.Value("--junit",
                  "Write the executed tests as JUnit XML to this file (one testcase per test, "
                  "step screenshots as [[ATTACHMENT|path]] lines).");
  }
  if (offered.issues) {
    options.Value("--sarif",
                  "Write the reviewed issues as SARIF 2.1.0 to this file (level: priority 7-10 "
                  "error, 5-6 warning, 1-4 note).");
    options.Value("--fail-on-priority",
                  "Exit with code 1 when a reviewed issue has this priority (1-10) or more.",
                  ValueKind::kInteger);
  }
  if (offered.tests) {
    options.Flag("--fail-on-test-failure",
                 "Exit with code 1 when an executed test failed or stopped without a result.");
    options.Flag("--fail-on-drift",
                 "Exit with code 1 when a replayed step drifted from its recording and the agent "
                 "healed it (for a review of the change).");
  }
  command.footer(ExitCodesHelp(offered));
}

CiResultsOptions Extract(const Args& args, const ordered_json& source, Offered offered) {
  CiResultsOptions settings;
  if (offered.tests) {
    settings.junit_file = ResultFile(args, source, "junit", "JUnit");
    settings.fail_on_test_failure = IsTrue(ExtractArgThenKey(args, source, "fail_on_test_failure"));
    settings.fail_on_drift = IsTrue(ExtractArgThenKey(args, source, "fail_on_drift"));
  }
  if (offered.issues) {
    settings.sarif_file = ResultFile(args, source, "sarif", "SARIF");
    const ordered_json priority = ExtractArgThenKey(args, source, "fail_on_priority");
    if (!priority.is_null()) settings.fail_on_priority = FailOnPriority(priority);
  }
  return settings;
}

}  // namespace vantrel::ci_results_group
