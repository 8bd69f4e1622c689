// The report page's whole input, read in one place: the report record and
// the run files the page shows beside it (the graded summary, the phase
// stamps, the audits that ran, the capture's browser and the AI spend). The
// view and the renderer read no other record of the run: they only check
// that a picture or video they show is one of the run's own files, and the
// renderer embeds those pictures.
#pragma once

#include <filesystem>

#include "report/report_record.h"
#include "report/summary.h"
#include "support/json.h"
#include "support/run_folder.h"

namespace vantrel {
class UsageLedger;
}

namespace vantrel::report {

struct ViewInputs {
  std::filesystem::path run_dir;
  ReportRecord record;              // report.json
  summary::QualitySummary summary;  // empty when the run has none
  ordered_json meta;                // meta.json; null when missing
  ordered_json check_summary;       // check_summary.json; null when missing
  ordered_json browser;             // browser.json; null when missing
  ordered_json usage;               // usage.json or the running command's spend; null: none
};

// The inputs of the run's report page around its report record and its
// summary (both handed over by the phase that made them). usage.json
// is written when the command that spent the requests ends (sc renders its
// report before that), so without one the running command's usage ledger
// stands in when it spent anything.
ViewInputs ViewInputsOf(const RunFolder& run, ReportRecord record, summary::QualitySummary summary,
                        const UsageLedger* running = nullptr);

}  // namespace vantrel::report
