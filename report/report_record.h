// The report record (report.json): everything a run produced, gathered for
// the report page: the reviewed issues ranked by priority, the persona
// feedback, the executed tests with their steps, the counts and the brand.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "page/page_data.h"
#include "support/json.h"
#include "support/run_folder.h"

namespace vantrel::report {

inline constexpr const char* DYNAMIC_AREA = "dynamic";

struct ReportInputs {
  std::string label;
  std::filesystem::path screenshot_path;  // the run's screenshot.png
  ordered_json domcontentloaded_timing;
  std::string url;
  ordered_json issues_reviewed;   // the reviewed-issues record; null: no issues
  std::filesystem::path out_dir;  // the run directory
  std::string brand_name;
  std::string brand_icon;
  std::string brand_url;
  std::string brand_report_headline;
  std::optional<std::string> target_name;
  std::optional<std::string> target_icon_url;
};

// The app under test as the user named it for the report.
struct ReportTarget {
  std::optional<std::string> name;
  std::optional<std::string> icon_url;
};

// The one way a run's report inputs are put together: the run's label, its
// capture (screenshot, load time, address), its reviewed-issues record (null:
// no issues), the brand and the target.
ReportInputs InputsOf(const RunFolder& run, const std::string& label, const PageData& page_data,
                      ordered_json issues_reviewed, ReportTarget target);

// The reviewed-issues record of a run (it may be null: no issue passed), or
// nothing when the run has none. Raises "Attempting to load reviewed issues.
// Exists but is not a file: <path>".
std::optional<ordered_json> ReadReviewedIssues(const std::filesystem::path& run_dir);

// The issue of every entry of the record's passed_issues that has one, in
// file order; none for null or a record of another shape.
std::vector<ordered_json> PassedIssues(const ordered_json& issues_reviewed);

// The 14 keys of report.json in their order, and rule_issues_per_page (the
// accessibility rule issues, each with its screenshot_url) when the run has
// rule_issues.json. Reads feedback.json and the test result folders of
// out_dir; a missing part gives its empty value.
ordered_json Generate(const ReportInputs& inputs);

}  // namespace vantrel::report
