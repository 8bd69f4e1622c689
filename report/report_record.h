// The report record (report.json): everything a run produced, gathered for
// the report page: the reviewed issues ranked by priority, the persona
// feedback, the executed tests with their steps, the counts and the brand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/replay_drift.h"
#include "agent/test_times.h"
#include "page/page_data.h"
#include "records/issue.h"
#include "support/json.h"
#include "support/json_fields.h"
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

// The page a run's report shows: its capture (page_data.json, loaded as
// page_data::Load does; raises "Cannot generate report, scrape screenshot is
// missing: <path>" without its screenshot), or, for a run of tests alone (no
// page_data.json but test results: custom-tests on a folder of its own), no
// capture and url as the page's address.
PageData ReportedPage(const RunFolder& run, const std::string& url = "");

// The reviewed-issues record of a run (it may be null: no issue passed), or
// nothing when the run has none. Raises "Attempting to load reviewed issues.
// Exists but is not a file: <path>".
std::optional<ordered_json> ReadReviewedIssues(const std::filesystem::path& run_dir);

// The issue of every entry of the record's passed_issues that has one, in
// file order; none for null or a record of another shape.
std::vector<ordered_json> PassedIssues(const ordered_json& issues_reviewed);

// step_reasoning of a test step: what the step's record says it did.
struct StepReasoning {
  ordered_json action;    // the action's name as recorded; "Unknown", or "Error loading"
  ordered_json reason;    // as recorded
  std::string test_step;  // "<number>. (<type>) <text>"
  std::string result;     // "Success" or "Failed": the test's verdict
};

// One action of an executed test, with its evidence.
struct ReportStep {
  StepReasoning step_reasoning;
  std::string step_image_path;        // the action's picture, its target highlighted
  std::string step_after_image_path;  // the page after it; "" when not captured
  std::optional<TestTimes::Seconds> duration_seconds;
};

// An executed test as its results folder gives it. The test case's own
// texts and the test's files stay as they were read.
struct ReportTest {
  bool test_passed = false;
  bool test_could_not_run = false;  // the AI gave no answer: no verdict
  ordered_json test_name;
  ordered_json test_description;
  ordered_json test_case_info;  // test_info.json; null when unreadable
  ordered_json test_result;     // results.json; null when missing
  std::string area = DYNAMIC_AREA;
  std::vector<ReportStep> test_steps;  // without the record of the page before any action
  std::string final_image_path;        // "" when the last action left no capture
  std::string video_path;              // "" when there is no video
  std::optional<TestTimes::Seconds> duration_seconds;
  std::optional<Drift> replay;  // the test was replayed
};

// page_data_per_page: the page that was checked.
struct ReportPage {
  std::string page_label;
  ordered_json load_time;  // the capture's domcontentloaded_timing as recorded
  std::string screenshot_url;
  std::string url;
  std::int64_t total_dynamic = 0;
};

// report.json: its 14 keys in their order, and rule_issues_per_page when the
// run has rule_issues.json. The entries that come from other files (the
// issues, the persona feedback, the rule issues) stay as they were read,
// each with the picture the report shows beside it.
struct ReportRecord {
  std::string brand_name;
  std::string brand_icon;
  std::string brand_url;
  std::string brand_report_headline;
  std::string label;
  std::string target_name;
  std::string target_icon_url;
  // ai_exec_results_per_page: {"dynamic": [...]}, or {} without tests.
  std::vector<ReportTest> dynamic_tests;
  std::int64_t num_passed = 0;
  std::int64_t num_failed = 0;         // a test that could not run counts here too
  std::vector<Issue> issues_per_page;  // highest priority first
  ReportPage page_data_per_page;
  ordered_json user_feedback_per_page = ordered_json::object();  // {}: no feedback
  std::string version;
  std::optional<std::vector<ordered_json>> rule_issues_per_page;
};

void FromJson(const ordered_json& value, StepReasoning& out, const JsonPath& path);
void FromJson(const ordered_json& value, ReportStep& out, const JsonPath& path);
void FromJson(const ordered_json& value, ReportTest& out, const JsonPath& path);
void FromJson(const ordered_json& value, ReportPage& out, const JsonPath& path);
void FromJson(const ordered_json& value, ReportRecord& out, const JsonPath& path);

ordered_json ToJson(const StepReasoning& reasoning);
ordered_json ToJson(const ReportStep& step);
ordered_json ToJson(const ReportTest& test);
ordered_json ToJson(const ReportPage& page);
ordered_json ToJson(const ReportRecord& record);

// The record of the run: the reviewed issues ranked, feedback.json and the
// test result folders of out_dir, and rule_issues.json when there is one; a
// missing part gives its empty value.
ReportRecord Generate(const ReportInputs& inputs);

}  // namespace vantrel::report
