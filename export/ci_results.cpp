#include "export/ci_results.h"

#include <iostream>

#include "agent/replay_drift.h"
#include "ai/usage_ledger.h"
#include "audit/rule_issues.h"
#include "export/executed_tests.h"
#include "export/gates.h"
#include "export/junit_report.h"
#include "export/sarif_report.h"
#include "report/report_record.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string Shown(const fs::path& path) { return fs::absolute(path).lexically_normal().string(); }

}  // namespace

std::vector<std::string> DeliverCiResults(const CiResultsOptions& settings, const RunResults& run) {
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
    const std::vector<ordered_json> issues =
        reviewed ? report::PassedIssues(*reviewed) : std::vector<ordered_json>();
    if (auto why = PriorityGate(issues, *settings.fail_on_priority, ReadRuleIssues(run.run_dir))) {
      failed.push_back(*why);
    }
  }
  if (settings.fail_on_test_failure && run.test_cases) {
    if (auto why = TestFailureGate(ReadExecutedTests(run.run_dir, test_cases))) {
      failed.push_back(*why);
    }
  }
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
  if (failed.empty()) return;
  ledger.RecordFailedGates(failed);
  throw GateFailure(failed);
}

}  // namespace vantrel
