// Renders the report record through the report template into the run
// directory: the print variant, the full page, and report.html with every
// local image embedded, opened in the desktop browser when asked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ai/usage_ledger.h"
#include "report/report_record.h"
#include "report/summary.h"
#include "report/view_inputs.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel::report {

inline constexpr const char* REPORT_TEMPLATE = "sc_report.html";

// Writes report_pdf.html, report_full.html, a fresh copy of the templates'
// images folder and report.html into the run directory of the inputs; the
// summary (empty when there is none) feeds the score card. Returns "file://"
// and the absolute path of report.html, or nothing when embedding failed.
// Template errors and a missing images folder raise; opening the browser
// never does.
struct RenderChoices {
  bool open_in_browser = true;
  std::optional<std::string> notice;     // shown above everything (why the run ended early)
  const UsageLedger* running = nullptr;  // the spend of the command still running
};
std::optional<std::string> Render(Log& log, const ViewInputs& inputs,
                                  const std::filesystem::path& template_path,
                                  RenderChoices choices = {});

// The report of a run, from its inputs: report.json, then the pages as
// Render writes them, then the report_time stamp of meta.json. Returns
// Render's address.
std::optional<std::string> WriteReport(const ReportInputs& inputs, summary::QualitySummary summary,
                                       RenderChoices choices, Log& log);

}  // namespace vantrel::report
