// The site layer: what a site run folder (site.json beside pages/<label>/,
// each page folder made as one-page `sc` makes it) gets once its pages have
// ended: the site report, the site's CI files and gates, and its closing
// lines. Everything is read from the folder alone, so a saved or merged
// site run gets the same as a fresh one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ai/usage_ledger.h"
#include "export/ci_results.h"

namespace vantrel {

// Renders <site_dir>/report.html (self-contained) and report.json from
// site.json and the page folders; returns "file://.../report.html".
std::string WriteSiteReport(const std::filesystem::path& site_dir);

// One JUnit file with a suite per page (a failed page's suite holds its
// reason as an error) and one SARIF file with a result per merged finding,
// every page it was found on a location, printing "JUnit results: <path>" /
// "SARIF results: <path>"; then the gates over the whole site, a merged
// finding counted once. Returns the failed gates' lines.
std::vector<std::string> DeliverSiteCiResults(const CiResultsOptions& settings,
                                              const std::filesystem::path& site_dir);

// The same, then records the failed gates in the ledger and raises
// GateFailure when any failed.
void PublishSiteCiResults(const CiResultsOptions& settings, const std::filesystem::path& site_dir,
                          UsageLedger& ledger);

// The lines that close a site run: "Pages: 8 done, 1 failed, 2 not checked
// (of 11, shard 1/2)", "Site findings: 7 (critical 1, high 2, medium 3, low
// 1)" (merged across pages), the tests of every page ("Tests: 12 passed, 1
// failed"), "Grade: B" when the site has one, then a "Failed page: <url>
// (pages/<label>): <why>" line per failed page.
std::vector<std::string> SiteSummaryLines(const std::filesystem::path& site_dir);

}  // namespace vantrel
