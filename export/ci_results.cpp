/*
 * Turns a finished run into the result files a CI job asked for and the lines of the gates it
 * failed. DeliverCiResults writes the JUnit file when the command runs tests and the SARIF file
 * when it reviews issues, printing each path. It then checks each gate that was set and that the
 * command supports, in a fixed order: priority, new findings, test failure, drift. Every gate
 * reads its input back from the run folder, so the command must have finished writing before this
 * runs. PublishCiResults records any failures in the usage ledger and then throws GateFailure.
 */
#include "export/ci_results.h"

#include <iostream>

#include "agent/replay_drift.h"
#include "ai/usage_ledger.h"
#include "audit/rule_issues.h"
#include "export/baseline_comparison.h"
#include "export/executed_tests.h"
#include "export/gates.h"
#include "export/junit_report.h"
#include "export/sarif_report.h"
#include "report/report_record.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Printed absolute and normalised, so the CI log shows where the file is whatever the working
// directory was.
std::string Shown(const fs::path& path) { return fs::absolute(path).lexically_normal().string(); }

// A run without its comparison (it failed before it) fails the gate: what is
// new is not known.
std::optional<std::string> NewFindingsGate(const RunResults& run, int min_priority) {
  // Nothing comes back when the run holds no stored comparison, and that fails the gate instead of
  // treating every finding as new or as old.
  const std::optional<StoredComparison> baseline = ReadBaselineComparison(run.run_dir);
  if (!baseline) {
    return "Gate failed: the run was not compared with its baseline (--fail-on-new-priority " +
           std::to_string(min_priority) + ").";
  }
  std::vector<ordered_json> fresh;
  // Each finding of the run is kept when the stored states, looked up by fingerprint, call it new;
  // StateOf also calls new any finding the comparison never saw.
  for (const ordered_json& issue : RunFindings(run.run_dir)) {
    if (baseline->StateOf(issue) == BaselineState::kNew) fresh.push_back(issue);
  }
  // The newly failing tests count even when no new finding reaches min_priority.
  return NewPriorityGate(fresh, min_priority, baseline->newly_failing.size());
}

}  // namespace

std::vector<std::string> DeliverCiResults(const CiResultsOptions& settings, const RunResults& run) {
  // An empty list gives commands that run no tests something to bind the reference to; it lives
  // until the function returns.
  const std::vector<TestCase> no_tests;
  const std::vector<TestCase>& test_cases = run.test_cases ? *run.test_cases : no_tests;
  if (settings.junit_file && run.test_cases) {
    WriteJUnitReport(*settings.junit_file,
                     {.name = run.page_url.empty() ? run.run_dir.filename().string() : run.page_url,
                      .classname = "vantrel." + run.command,
                      .run_dir = run.run_dir,
                      .test_cases = test_cases});
    std::cout << "JUnit results: " << Shown(*settings.junit_file) << std::endl;
  }
  if (settings.sarif_file && run.reviewed_issues) {
    WriteSarifReport(*settings.sarif_file, run.run_dir, run.page_url);
    std::cout << "SARIF results: " << Shown(*settings.sarif_file) << std::endl;
  }

  std::vector<std::string> failed;
  if (settings.fail_on_priority && run.reviewed_issues) {
    const std::optional<ordered_json> reviewed = report::ReadReviewedIssues(run.run_dir);
    // A missing reviewed-issues file leaves an empty list, and the rule issues are still counted.
    const std::vector<ordered_json> issues =
        reviewed ? report::PassedIssues(*reviewed) : std::vector<ordered_json>();
    if (auto why = PriorityGate(issues, *settings.fail_on_priority, ReadRuleIssues(run.run_dir))) {
      failed.push_back(*why);
    }
  }
  // The gates do not stop at the first failure, so one run can return several lines, each in this
  // order.
  if (settings.fail_on_new_priority && run.reviewed_issues) {
    if (auto why = NewFindingsGate(run, *settings.fail_on_new_priority)) failed.push_back(*why);
  }
  if (settings.fail_on_test_failure && run.test_cases) {
    if (auto why = TestFailureGate(ReadExecutedTests(run.run_dir, test_cases))) {
      failed.push_back(*why);
    }
  }
  // Drift is summed only over tests that have a results folder; a test case without an identifier
  // adds nothing.
  if (settings.fail_on_drift && run.test_cases) {
    std::vector<fs::path> folders;
    for (const ExecutedTest& test : ReadExecutedTests(run.run_dir, test_cases)) {
      if (test.folder) folders.push_back(*test.folder);
    }
    if (auto why = DriftGate(TotalDrift(folders).healed_steps)) failed.push_back(*why);
  }
  return failed;
}

void PublishCiResults(const CiResultsOptions& settings, const RunResults& run,
                      UsageLedger& ledger) {
  std::vector<std::string> failed = DeliverCiResults(settings, run);
  // With no failed gate the ledger is left alone and nothing is thrown.
  if (failed.empty()) return;
  // The failures are recorded before the throw, so usage.json holds them even though the call ends
  // in GateFailure.
  ledger.RecordFailedGates(failed);
  throw GateFailure(failed);
}

}  // namespace vantrel
