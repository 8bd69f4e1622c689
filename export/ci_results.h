// What a CI job asked of a run (result files and gates) and the step that
// delivers it once the command's own work has succeeded: write the files,
// then apply the gates.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/usage_ledger.h"
#include "records/test_case.h"

namespace vantrel {

struct CiResultsOptions {
  std::optional<std::filesystem::path> junit_file;
  std::optional<std::filesystem::path> sarif_file;
  std::optional<int> fail_on_priority;  // LOWEST_PRIORITY..HIGHEST_PRIORITY
  bool fail_on_test_failure = false;
  bool fail_on_drift = false;  // a replayed step that was healed fails the run
  // Only findings and test failures that the baseline run did not have.
  std::optional<int> fail_on_new_priority;  // LOWEST_PRIORITY..HIGHEST_PRIORITY
};

// What the command left in its run folder.
struct RunResults {
  std::string command;  // e.g. "sc"
  std::filesystem::path run_dir;
  std::string page_url;                             // "" when not known
  std::optional<std::vector<TestCase>> test_cases;  // none: the command runs no tests
  bool reviewed_issues = false;                     // the command reviews issues
};

// Writes the JUnit file (tests) and the SARIF file (reviewed issues) asked
// for, printing "JUnit results: <path>" / "SARIF results: <path>", then
// raises GateFailure when a gate fails. Settings a command does not offer
// are never set by its option group.
// The failed gates are recorded in the command's AI usage ledger, whose
// usage.json then says the work completed.
void PublishCiResults(const CiResultsOptions& settings, const RunResults& run, UsageLedger& ledger);

// The same files and lines, but returns the failed gates' lines instead
// (for a command that fails for another reason after them).
std::vector<std::string> DeliverCiResults(const CiResultsOptions& settings, const RunResults& run);

}  // namespace vantrel
