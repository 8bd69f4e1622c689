/*
 * Adds the CI results options to a command and turns them into CiResultsOptions. GetParser binds
 * only the members that match the Offered flags: the JUnit file and test gates when tests is set,
 * and the SARIF file and priority gates when issues is set. It also puts the exit-code summary
 * into the command's footer. Extract reads the same members through Choose, using the same Offered
 * flags, and checks the file paths and priorities it finds.
 */
#include "cli/ci_results_group.h"

#include "export/gates.h"
#include "export/result_file.h"
#include "support/errors.h"

namespace vantrel::ci_results_group {
namespace {

constexpr const char* GROUP = "CI results";

// The configuration's type check has refused values that are not text.
std::optional<std::filesystem::path> ResultFile(const Option<std::string>& option,
                                                const Configuration& config,
                                                const std::string& what) {
  // An option with no value means no result file is written; a value that is set but empty is
  // refused rather than being taken as a path.
  const std::optional<std::string> value = OptionalText(Choose(option, config));
  if (!value) return std::nullopt;
  if (value->empty()) throw ConfigError("Invalid " + what + " file (\"\"); must be a file path.");
  // The check runs here, while the settings are read, so a path that cannot be written stops the
  // run with an error instead of losing results at the end.
  CheckResultFileWritable(*value, what);
  return std::filesystem::path(*value);
}

// what: "fail on priority", "fail on new priority".
int Priority(const ordered_json& value, const std::string& what) {
  // The bounds are checked on the long long before the cast to int, so a huge value cannot wrap. A
  // non-integer such as 12.5 fails is_number_integer and raises "Invalid fail on priority (12.5);
  // …".
  if (!value.is_number_integer() || value.get<long long>() < LOWEST_PRIORITY ||
      value.get<long long>() > HIGHEST_PRIORITY) {
    // Text is shown without JSON quotes; any other value is shown as its JSON dump.
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw ConfigError("Invalid " + what + " (" + shown + "); must be between " +
                      std::to_string(LOWEST_PRIORITY) + " and " + std::to_string(HIGHEST_PRIORITY) +
                      ".");
  }
  return static_cast<int>(value.get<long long>());
}

}  // namespace

std::string ExitCodesHelp(Offered offered) {
  std::string gates = offered.issues ? "--fail-on-priority, --fail-on-new-priority" : "";
  // The separator is added only when issue gates come first. Both flags give "--fail-on-priority,
  // --fail-on-new-priority, --fail-on-test-failure", tests alone gives just
  // "--fail-on-test-failure", and neither flag gives "()".
  if (offered.tests) gates += (gates.empty() ? "" : ", ") + std::string("--fail-on-test-failure");
  return "Exit codes: 0 success, 1 a gate failed (" + gates +
         "), 2 usage or setup error, 3 the command failed, 4 unexpected error, 130/143/129 "
         "interrupted (SIGINT/SIGTERM/SIGHUP).";
}

void GetParser(CLI::App& command, CommandLine& line, Offered offered) {
  OptionBinder options(command, line.known, GROUP);
  CiResultsArgs& ci = line.ci;
  if (offered.tests) {
    options.Value(ci.junit,
                  "Write the executed tests as JUnit XML to this file (one testcase per test, "
                  "step screenshots as [[ATTACHMENT|path]] lines).");
  }
  if (offered.issues) {
    options.Value(ci.sarif,
                  "Write the reviewed issues as SARIF 2.1.0 to this file (level: priority 7-10 "
                  "error, 5-6 warning, 1-4 note).");
    options.Value(ci.fail_on_priority,
                  "Exit with code 1 when a reviewed issue has this priority (1-10) or more.");
    options.Value(ci.fail_on_new_priority,
                  "Exit with code 1 when a finding that the --baseline run did not have has this "
                  "priority (1-10) or more, or a test fails that did not fail there.");
  }
  if (offered.tests) {
    options.Flag(ci.fail_on_test_failure,
                 "Exit with code 1 when an executed test failed or stopped without a result.");
    // --fail-on-drift is bound with the test options but is not named among the gates in the
    // footer.
    options.Flag(ci.fail_on_drift,
                 "Exit with code 1 when a replayed step drifted from its recording and the agent "
                 "healed it (for a review of the change).");
  }
  command.footer(ExitCodesHelp(offered));
}

CiResultsOptions Extract(const CiResultsArgs& given, const Configuration& config, Offered offered) {
  CiResultsOptions settings;
  if (offered.tests) {
    settings.junit_file = ResultFile(given.junit, config, "JUnit");
    settings.fail_on_test_failure = IsTrue(Choose(given.fail_on_test_failure, config));
    settings.fail_on_drift = IsTrue(Choose(given.fail_on_drift, config));
  }
  if (offered.issues) {
    settings.sarif_file = ResultFile(given.sarif, config, "SARIF");
    const ordered_json priority = Choose(given.fail_on_priority, config);
    // A null result means neither the command line nor the configuration gave a value, so the gate
    // keeps its default.
    if (!priority.is_null()) settings.fail_on_priority = Priority(priority, "fail on priority");
    const ordered_json new_priority = Choose(given.fail_on_new_priority, config);
    if (!new_priority.is_null()) {
      // A baseline that is absent and a baseline that is empty are both refused, because without
      // one no finding can count as new.
      if (OptionalText(Choose(given.baseline, config)).value_or("").empty()) {
        throw ConfigError("--fail-on-new-priority needs a --baseline run to tell what is new.");
      }
      settings.fail_on_new_priority = Priority(new_priority, "fail on new priority");
    }
  }
  return settings;
}

}  // namespace vantrel::ci_results_group
