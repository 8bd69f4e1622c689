#include "report/view_inputs.h"

#include "ai/usage_ledger.h"
#include "ai/usage_report.h"
#include "support/json_write.h"

namespace vantrel::report {
namespace {

ordered_json SpendRecord(const RunFolder& run) {
  ordered_json record = ReadJsonFileOrNull(run.root() / USAGE_FILE);
  const UsageLedger& ledger = TheUsageLedger();
  if (record.is_null() && !ledger.entries().empty()) {
    record = UsageRecord(ledger, RunEnd::kCompleted);
  }
  return record;
}

}  // namespace

ViewInputs ViewInputsOf(const RunFolder& run, ReportRecord record,
                        summary::QualitySummary summary) {
  return {.run_dir = run.root(),
          .record = std::move(record),
          .summary = std::move(summary),
          .meta = ReadJsonFileOrNull(run.Meta()),
          .check_summary = ReadJsonFileOrNull(run.CheckSummary()),
          .browser = ReadJsonFileOrNull(run.Browser()),
          .usage = SpendRecord(run)};
}

}  // namespace vantrel::report
