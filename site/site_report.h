// The site report: report.json of the site (every page with its state,
// grade, counts and report, and the merged findings) and report.html, one
// small self-contained page of summaries that links each page's own report
// (pages/<label>/report.html) instead of embedding it.
#pragma once

#include <filesystem>
#include <string>

#include "site/site_summary.h"
#include "support/json.h"

namespace vantrel {

inline constexpr const char* SITE_REPORT_TEMPLATE = "site_report.html";

// report.json of the site.
ordered_json SiteReportRecord(const SiteSummary& site);

// The values the site report template shows: display texts, sort keys and
// section flags, prepared here so the template stays logic-less.
ordered_json SiteReportValues(const SiteSummary& site);

// Writes report.json and report.html into the site folder; returns the
// "file://" address of report.html.
std::string RenderSiteReport(const SiteSummary& site);

}  // namespace vantrel
