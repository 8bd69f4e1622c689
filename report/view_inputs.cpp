/*
 * Builds the report page's inputs: the report record and summary are passed in, meta, check
 * summary and browser are read from the run folder, and usage comes from usage.json or else from
 * the running command's ledger.
 */
#include "report/view_inputs.h"

#include "ai/usage_ledger.h"
#include "ai/usage_report.h"
#include "support/json_write.h"

namespace vantrel::report {
namespace {

// Prefers usage.json; only when it reads as null and a running ledger with at least one entry is
// given is a record built from that ledger, marked as a completed run. Otherwise the null stays.
ordered_json SpendRecord(const RunFolder& run, const UsageLedger* running) {
  ordered_json record = ReadJsonFileOrNull(run.root() / USAGE_FILE);
  if (record.is_null() && running != nullptr && !running->entries().empty()) {
    record = UsageRecord(*running, RunEnd::kCompleted);
  }
  return record;
}

}  // namespace

ViewInputs ViewInputsOf(const RunFolder& run, ReportRecord record, summary::QualitySummary summary,
                        const UsageLedger* running) {
  return {.run_dir = run.root(),
          .record = std::move(record),
          .summary = std::move(summary),
          .meta = ReadJsonFileOrNull(run.Meta()),
          .check_summary = ReadJsonFileOrNull(run.CheckSummary()),
          .browser = ReadJsonFileOrNull(run.Browser()),
          .usage = SpendRecord(run, running)};
}

}  // namespace vantrel::report
