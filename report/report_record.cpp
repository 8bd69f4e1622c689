/*
 * Assembles a run's report record from the files in its run folder and converts that record to and
 * from JSON. InputsOf and ReportedPage gather the page and branding values, and ReadReviewedIssues
 * loads the review result. Generate walks the test results folder and builds one ReportTest per
 * test from its result, info, action folders and timings, then adds the ranked issues, page data,
 * feedback and rule issues. The FromJson and ToJson overloads mirror each other key for key. The
 * per-area test list and the replay, which ToJson omits when empty, read back as empty or unset.
 */
#include "report/report_record.h"

#include <algorithm>
#include <chrono>

#include "agent/action_record.h"
#include "agent/case_definition.h"
#include "agent/case_folder.h"
#include "agent/replay_drift.h"
#include "agent/test_times.h"
#include "audit/rule_issues.h"
#include "feedback/feedback.h"
#include "page/page_data.h"
#include "records/issue_view.h"
#include "support/branding.h"
#include "support/errors.h"
#include "support/json_fields.h"
#include "support/json_write.h"
#include "support/version.h"

namespace vantrel::report {
namespace {

namespace fs = std::filesystem;

// Only entries of passed_issues whose issue is an object are parsed. stable_sort orders them by
// descending priority and keeps the review order among equal priorities, so priorities 3, 5, 3
// become 5, 3, 3 with the two 3s in their first order. Every issue then gets the page screenshot
// as its screenshot URL.
std::vector<Issue> RankedIssues(const ordered_json& issues_reviewed,
                                const std::string& screenshot_url) {
  std::vector<Issue> issues;
  if (issues_reviewed.is_object() && issues_reviewed.contains("passed_issues") &&
      issues_reviewed["passed_issues"].is_array()) {
    for (const auto& element : issues_reviewed["passed_issues"]) {
      if (element.is_object() && element.contains("issue") && element["issue"].is_object()) {
        FromJson(element["issue"], issues.emplace_back(), JsonPath());
      }
    }
  }
  std::stable_sort(issues.begin(), issues.end(), [](const Issue& a, const Issue& b) {
    return a.View().Number(IssueField::kPriority) > b.View().Number(IssueField::kPriority);
  });
  for (Issue& issue : issues) issue.Set(IssueField::kScreenshotUrl, screenshot_url);
  return issues;
}

// A missing feedback file yields an empty object with no screenshot_url. A file whose content is
// not an object becomes an empty object that still gets the screenshot URL.
ordered_json Feedback(const fs::path& out_dir, const std::string& screenshot_url) {
  const fs::path path = out_dir / feedback::FEEDBACK_FILE;
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return ordered_json::object();
  ordered_json record = ReadJsonFile(path);
  if (!record.is_object()) record = ordered_json::object();
  record["screenshot_url"] = screenshot_url;
  return record;
}

// The path of a file of the folder when it exists, else "".
std::string ExistingFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) ? path.string() : "";
}

// Action and reason come from the generation conversation, with "Error loading" for both when it
// is not an object. The step label uses step_num, or else the folder name, and marks step types
// other than test: step 3 of type setup with text "Open menu" reads "3. (setup) Open menu". Every
// step of a test carries the test's verdict as its result.
ReportStep StepEntry(const fs::path& step_dir, const std::string& folder_name, bool passed,
                     const std::optional<TestTimes::Seconds>& took) {
  const ordered_json info = ReadJsonFileOrNull(step_dir / ACTION_INFO_FILE);
  const ordered_json conversation = ValueOr(info, "generation_conversation", nullptr);
  ReportStep entry;
  StepReasoning& reasoning = entry.step_reasoning;
  if (conversation.is_object()) {
    reasoning.action = ValueOr(conversation, "action_name", "Unknown");
    reasoning.reason = ValueOr(conversation, "reason", "");
  } else {
    reasoning.action = "Error loading";
    reasoning.reason = "Error loading";
  }
  const std::string type = FieldText(info, "step_type", "test");
  reasoning.test_step = FieldText(info, "step_num", folder_name) + ". ";
  if (type != "test") reasoning.test_step += "(" + type + ") ";
  reasoning.test_step += FieldText(info, "step_text", "");
  reasoning.result = passed ? "Success" : "Failed";
  // The action's picture (its target highlighted) and the page after it.
  entry.step_image_path = (step_dir / ACTION_SCREENSHOT_FILE).string();
  entry.step_after_image_path = ExistingFile(step_dir / page_data::SCREENSHOT_FILE);
  entry.duration_seconds = took;
  return entry;
}

// Action folder i is timed by times.steps[i - 1]: with the folders start, 1 and 2 and one recorded
// time, step 1 gets that time and step 2 gets no duration.
std::vector<ReportStep> StepEntries(const std::vector<fs::path>& folders, bool passed,
                                    const TestTimes& times) {
  std::vector<ReportStep> steps;
  // The first folder is the executor's record of the page before any action.
  for (std::size_t i = 1; i < folders.size(); ++i) {
    const std::optional<TestTimes::Seconds> took =
        i - 1 < times.steps.size() ? times.steps[i - 1] : std::nullopt;
    steps.push_back(StepEntry(folders[i], folders[i].filename().string(), passed, took));
  }
  return steps;
}

ReportTest TestEntry(const fs::path& test_dir, const TestTimes& times) {
  ReportTest entry;
  entry.test_result = ReadJsonFileOrNull(test_dir / TEST_RESULT_FILE);
  entry.test_case_info = ReadJsonFileOrNull(test_dir / TEST_INFO_FILE);
  const ordered_json& result = entry.test_result;
  // Only a success value of exactly true passes; a missing result, a non-object or any other
  // success value counts as failed.
  const bool passed = result.is_object() && result.contains("success") && result["success"] == true;
  const ordered_json test_case = ValueOr(entry.test_case_info, "test_case", ordered_json::object());
  const std::vector<fs::path> folders = ActionFolders(test_dir);
  entry.test_passed = passed;
  // The AI gave no answer: no verdict on the site either way.
  entry.test_could_not_run = !passed && ValueOr(result, "error", "") == AI_UNAVAILABLE_ERROR;
  entry.test_name = ValueOr(test_case, "test_case_name", "");
  entry.test_description = ValueOr(test_case, "overall_description", "");
  entry.test_steps = StepEntries(folders, passed, times);
  // The page as the test left it: the last action folder's capture.
  entry.final_image_path =
      folders.empty() ? "" : ExistingFile(folders.back() / page_data::SCREENSHOT_FILE);
  entry.video_path = ExistingFile(test_dir / TEST_VIDEO_FILE);
  entry.duration_seconds = times.took;
  entry.replay = ReadDrift(test_dir);
  return entry;
}

// A key whose value may be null: seconds or nothing, a missing key raises.
std::optional<TestTimes::Seconds> SecondsField(const ordered_json& object, std::string_view key,
                                               const JsonPath& path) {
  const auto found = object.find(key);
  if (found == object.end()) throw JsonFieldError(path.Key(key), "missing");
  return SecondsOf(*found, path.Key(key));
}

// Each with the screenshot that boxes its elements, or the page's own.
std::vector<ordered_json> RuleIssuesOfRun(const fs::path& run_dir,
                                          const std::string& page_screenshot) {
  // An issue's own screenshot is relative to the run folder and is made absolute here. An empty or
  // non-string screenshot falls back to the page screenshot.
  std::vector<ordered_json> issues;
  for (ordered_json issue : ReadRuleIssues(run_dir)) {
    const ordered_json own = ValueOr(issue, "screenshot", "");
    const bool has_own = own.is_string() && !own.get_ref<const std::string&>().empty();
    issue["screenshot_url"] =
        has_own ? fs::absolute(run_dir / own.get<std::string>()).string() : page_screenshot;
    issues.push_back(std::move(issue));
  }
  return issues;
}

}  // namespace

// Branding comes from GetBrandingData, and the screenshot path is the run's capture. The target's
// name and icon URL are moved out of the by-value target.
ReportInputs InputsOf(const RunFolder& run, const std::string& label, const PageData& page_data,
                      ordered_json issues_reviewed, ReportTarget target) {
  const Branding& branding = GetBrandingData();
  return {.label = label,
          .screenshot_path = run.root() / page_data::SCREENSHOT_FILE,
          .domcontentloaded_timing = DomContentLoadedSeconds(page_data),
          .url = page_data.url.value_or(""),
          .issues_reviewed = std::move(issues_reviewed),
          .out_dir = run.root(),
          .brand_name = branding.vendor,
          .brand_icon = branding.vendor_brand_image_url,
          .brand_url = branding.vendor_url,
          .brand_report_headline = branding.report_headline,
          .target_name = std::move(target.name),
          .target_icon_url = std::move(target.icon_url)};
}

// A run with no page data file but with a test results folder ran tests only: it gets a PageData
// holding just the URL and needs no screenshot. Any other run loads its page data and must have
// the capture screenshot, or an Error is thrown.
PageData ReportedPage(const RunFolder& run, const std::string& url) {
  std::error_code error;
  if (!fs::exists(run.root() / page_data::PAGE_DATA_FILE, error) &&
      fs::is_directory(run.TestResults(), error)) {
    PageData tests_only;
    tests_only.url = url;
    return tests_only;
  }
  PageData page_data = page_data::Load(run.root());
  const fs::path screenshot = run.root() / page_data::SCREENSHOT_FILE;
  if (!fs::is_regular_file(screenshot, error)) {
    throw Error("Cannot generate report, scrape screenshot is missing: " + screenshot.string());
  }
  return page_data;
}

// A file that does not exist means no review was made and returns nullopt. A path that exists but
// is not a regular file is an error, not a silent absence.
std::optional<ordered_json> ReadReviewedIssues(const fs::path& run_dir) {
  const fs::path path = RunFolder(run_dir).ReviewedIssues();
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  if (!fs::is_regular_file(path, error)) {
    throw Error("Attempting to load reviewed issues. Exists but is not a file: " + path.string());
  }
  return ReadJsonFile(path);
}

// Unlike RankedIssues, this keeps each issue as raw JSON and accepts an issue value of any type,
// as long as the entry is an object with that key.
std::vector<ordered_json> PassedIssues(const ordered_json& issues_reviewed) {
  std::vector<ordered_json> issues;
  if (!issues_reviewed.is_object()) return issues;
  const auto passed = issues_reviewed.find("passed_issues");
  if (passed == issues_reviewed.end() || !passed->is_array()) return issues;
  for (const auto& entry : *passed) {
    if (entry.is_object() && entry.contains("issue")) issues.push_back(entry["issue"]);
  }
  return issues;
}

void FromJson(const ordered_json& value, StepReasoning& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "action", out.action, path);
  ReadField(object, "reason", out.reason, path);
  ReadField(object, "test_step", out.test_step, path);
  ReadField(object, "result", out.result, path);
}

void FromJson(const ordered_json& value, ReportStep& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "step_reasoning", out.step_reasoning, path);
  ReadField(object, "step_image_path", out.step_image_path, path);
  ReadField(object, "step_after_image_path", out.step_after_image_path, path);
  // duration_seconds goes through SecondsField, so the key must be present even when its value is
  // null.
  out.duration_seconds = SecondsField(object, "duration_seconds", path);
}

void FromJson(const ordered_json& value, ReportTest& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "test_passed", out.test_passed, path);
  ReadField(object, "test_could_not_run", out.test_could_not_run, path);
  ReadField(object, "test_name", out.test_name, path);
  ReadField(object, "test_description", out.test_description, path);
  ReadField(object, "test_case_info", out.test_case_info, path);
  ReadField(object, "test_result", out.test_result, path);
  ReadField(object, "area", out.area, path);
  ReadField(object, "test_steps", out.test_steps, path);
  ReadField(object, "final_image_path", out.final_image_path, path);
  ReadField(object, "video_path", out.video_path, path);
  out.duration_seconds = SecondsField(object, "duration_seconds", path);
  // A missing replay means the test was not replayed and clears any earlier value. A present one
  // goes through ObjectAt at the replay path before Drift::FromJson reads it.
  const auto replay = object.find("replay");
  if (replay == object.end()) {
    out.replay.reset();
  } else {
    out.replay = Drift::FromJson(ObjectAt(*replay, path.Key("replay")));
  }
}

void FromJson(const ordered_json& value, ReportPage& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "page_label", out.page_label, path);
  ReadField(object, "load_time", out.load_time, path);
  ReadField(object, "screenshot_url", out.screenshot_url, path);
  ReadField(object, "url", out.url, path);
  ReadField(object, "total_dynamic", out.total_dynamic, path);
}

void FromJson(const ordered_json& value, ReportRecord& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "brand_name", out.brand_name, path);
  ReadField(object, "brand_icon", out.brand_icon, path);
  ReadField(object, "brand_url", out.brand_url, path);
  ReadField(object, "brand_report_headline", out.brand_report_headline, path);
  ReadField(object, "label", out.label, path);
  ReadField(object, "target_name", out.target_name, path);
  ReadField(object, "target_icon_url", out.target_icon_url, path);
  // ai_exec_results_per_page must be present and must be an object, but its dynamic area key may
  // be missing, which reads as no tests. This matches ToJson, which omits the key for an empty
  // list.
  const JsonPath per_area = path.Key("ai_exec_results_per_page");
  const auto tests = object.find("ai_exec_results_per_page");
  if (tests == object.end()) throw JsonFieldError(per_area, "missing");
  std::optional<std::vector<ReportTest>> dynamic_tests;
  ReadField(ObjectAt(*tests, per_area), DYNAMIC_AREA, dynamic_tests, per_area);
  out.dynamic_tests = std::move(dynamic_tests).value_or(std::vector<ReportTest>{});
  ReadField(object, "num_passed", out.num_passed, path);
  ReadField(object, "num_failed", out.num_failed, path);
  ReadField(object, "issues_per_page", out.issues_per_page, path);
  ReadField(object, "page_data_per_page", out.page_data_per_page, path);
  ReadField(object, "user_feedback_per_page", out.user_feedback_per_page, path);
  // After it is read as JSON, the feedback is also required to be an object.
  ObjectAt(out.user_feedback_per_page, path.Key("user_feedback_per_page"));
  ReadField(object, "version", out.version, path);
  ReadField(object, "rule_issues_per_page", out.rule_issues_per_page, path);
}

ordered_json ToJson(const StepReasoning& reasoning) {
  ordered_json json = ordered_json::object();
  json["action"] = reasoning.action;
  json["reason"] = reasoning.reason;
  json["test_step"] = reasoning.test_step;
  json["result"] = reasoning.result;
  return json;
}

ordered_json ToJson(const ReportStep& step) {
  ordered_json json = ordered_json::object();
  json["step_reasoning"] = ToJson(step.step_reasoning);
  json["step_image_path"] = step.step_image_path;
  json["step_after_image_path"] = step.step_after_image_path;
  json["duration_seconds"] = SecondsJson(step.duration_seconds);
  return json;
}

ordered_json ToJson(const ReportTest& test) {
  ordered_json json = ordered_json::object();
  json["test_passed"] = test.test_passed;
  json["test_could_not_run"] = test.test_could_not_run;
  json["test_name"] = test.test_name;
  json["test_description"] = test.test_description;
  json["test_case_info"] = test.test_case_info;
  json["test_result"] = test.test_result;
  json["area"] = test.area;
  json["test_steps"] = vantrel::ToJson(test.test_steps);
  json["final_image_path"] = test.final_image_path;
  json["video_path"] = test.video_path;
  json["duration_seconds"] = SecondsJson(test.duration_seconds);
  // replay is written only for a replayed test, and the reader resets it when the key is absent.
  if (test.replay) json["replay"] = test.replay->ToJson();
  return json;
}

ordered_json ToJson(const ReportPage& page) {
  ordered_json json = ordered_json::object();
  json["page_label"] = page.page_label;
  json["load_time"] = page.load_time;
  json["screenshot_url"] = page.screenshot_url;
  json["url"] = page.url;
  json["total_dynamic"] = page.total_dynamic;
  return json;
}

ordered_json ToJson(const ReportRecord& record) {
  ordered_json json = ordered_json::object();
  json["brand_name"] = record.brand_name;
  json["brand_icon"] = record.brand_icon;
  json["brand_url"] = record.brand_url;
  json["brand_report_headline"] = record.brand_report_headline;
  json["label"] = record.label;
  json["target_name"] = record.target_name;
  json["target_icon_url"] = record.target_icon_url;
  ordered_json per_area = ordered_json::object();
  // An empty test list leaves the per-area object empty instead of writing an empty list.
  if (!record.dynamic_tests.empty()) per_area[DYNAMIC_AREA] = vantrel::ToJson(record.dynamic_tests);
  json["ai_exec_results_per_page"] = std::move(per_area);
  json["num_passed"] = record.num_passed;
  json["num_failed"] = record.num_failed;
  json["issues_per_page"] = ToJson(record.issues_per_page);
  json["page_data_per_page"] = ToJson(record.page_data_per_page);
  json["user_feedback_per_page"] = record.user_feedback_per_page;
  json["version"] = record.version;
  // rule_issues_per_page is written only when the record holds rule issues, so a run without a
  // rule issues file has no such key, while an empty list is still written.
  if (record.rule_issues_per_page) json["rule_issues_per_page"] = *record.rule_issues_per_page;
  return json;
}

// Builds the whole record, with one absolute screenshot path serving the page data, every ranked
// issue, the feedback and the rule issues without their own picture. Each entry of the test
// results folder that holds a test info file becomes a ReportTest, in directory iteration order,
// and is counted as passed or failed. Tests that could not run count as failed.
ReportRecord Generate(const ReportInputs& inputs) {
  const std::string screenshot_url = fs::absolute(inputs.screenshot_path).string();
  ReportRecord record{.brand_name = inputs.brand_name,
                      .brand_icon = inputs.brand_icon,
                      .brand_url = inputs.brand_url,
                      .brand_report_headline = inputs.brand_report_headline,
                      .label = inputs.label,
                      .target_name = inputs.target_name.value_or(""),
                      .target_icon_url = inputs.target_icon_url.value_or(""),
                      .version = VERSION};
  const RunFolder run(inputs.out_dir);
  const fs::path results_root = run.TestResults();
  const RunTestTimes times(run);
  std::error_code error;
  if (fs::is_directory(results_root, error)) {
    for (const auto& entry : fs::directory_iterator(results_root, error)) {
      if (entry.path().filename() == ".DS_Store") continue;
      // Entries without a test info file are not tests and are neither listed nor counted.
      if (!fs::is_regular_file(entry.path() / TEST_INFO_FILE, error)) continue;
      ReportTest& test =
          record.dynamic_tests.emplace_back(TestEntry(entry.path(), times.Of(entry.path())));
      ++(test.test_passed ? record.num_passed : record.num_failed);
    }
  }
  record.issues_per_page = RankedIssues(inputs.issues_reviewed, screenshot_url);
  // total_dynamic equals the number of listed tests, which is num_passed plus num_failed.
  record.page_data_per_page = {
      .page_label = inputs.label,
      .load_time = inputs.domcontentloaded_timing,
      .screenshot_url = screenshot_url,
      .url = inputs.url,
      .total_dynamic = static_cast<std::int64_t>(record.dynamic_tests.size())};
  record.user_feedback_per_page = Feedback(inputs.out_dir, screenshot_url);
  // Rule issues are set only when the file exists, so a run without rule audits leaves
  // rule_issues_per_page unset.
  if (fs::exists(inputs.out_dir / RULE_ISSUES_FILE)) {
    record.rule_issues_per_page = RuleIssuesOfRun(inputs.out_dir, screenshot_url);
  }
  return record;
}

}  // namespace vantrel::report
