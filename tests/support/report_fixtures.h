// Run folders for the report tests: a saved page, reviewed issues, persona
// feedback and executed tests with their step folders, written the way the
// phases write them.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "agent/case_folder.h"
#include "page/page_data.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {

// An issue record as the checker and the review leave it.
inline ordered_json TestIssue(const std::string& title, int priority,
                              const std::string& tester = "Sharon") {
  return {{"bug_title", title},
          {"bug_type", {"ui", "content"}},
          {"bug_confidence", 8},
          {"bug_priority", priority},
          {"bug_reasoning_why_a_bug", "Because " + title},
          {"suggested_fix", "Fix " + title},
          {"tester", tester},
          {"image_url", "images/sharon.jpg"}};
}

inline ordered_json ReviewedIssues(const std::vector<ordered_json>& issues) {
  ordered_json passed = ordered_json::array();
  for (const auto& issue : issues) {
    passed.push_back({{"issue", issue}, {"confidence_score", 9}, {"is_real_bug", true}});
  }
  return {{"passed_issues", passed}};
}

struct TestStep {
  int folder;
  std::string type;
  std::string text;
  ordered_json conversation;  // null: the record has none
};

// One test folder under ai_exec_results; success null leaves results.json out.
inline std::filesystem::path WriteTestFolder(const std::filesystem::path& run,
                                             const std::string& id, const std::string& name,
                                             ordered_json success,
                                             const std::vector<TestStep>& steps,
                                             int screenshot_width = 64) {
  const auto dir = TestCaseResultsDir(run, id);
  std::filesystem::create_directories(dir);
  WriteJsonFile(dir / "test_info.json", {{"test_case",
                                          {{"test_case_id", id},
                                           {"test_case_name", name},
                                           {"overall_description", "Checks " + name}}},
                                         {"app_name", "APP"},
                                         {"label", "HOME"},
                                         {"team", "TEAM"}});
  if (!success.is_null()) {
    WriteJsonFile(dir / "results.json",
                  {{"success", success}, {"reason", "Ended"}, {"summary", "Summary of " + name}});
  }
  for (const auto& step : steps) {
    const auto step_dir = dir / "steps" / std::to_string(step.folder);
    std::filesystem::create_directories(step_dir);
    WriteJsonFile(step_dir / "action_info.json", {{"generation_conversation", step.conversation},
                                                  {"step_num", step.folder},
                                                  {"action_num", step.folder},
                                                  {"step_text", step.text},
                                                  {"step_type", step.type}});
    Image shot{screenshot_width, screenshot_width * 9 / 16, 3,
               std::vector<unsigned char>(
                   static_cast<size_t>(screenshot_width) * (screenshot_width * 9 / 16) * 3,
                   static_cast<unsigned char>(40 + step.folder * 30))};
    std::ofstream(step_dir / "action_screenshot.png", std::ios::binary) << EncodePng(shot);
    // The page after the action, as the step's page record keeps it.
    for (auto& value : shot.pixels) value = static_cast<unsigned char>(255 - value);
    std::ofstream(step_dir / page_data::SCREENSHOT_FILE, std::ios::binary) << EncodePng(shot);
  }
  return dir;
}

inline ordered_json Action(const std::string& name, const std::string& reason) {
  return {{"action_name", name}, {"params", ordered_json::object()}, {"reason", reason}};
}

// A saved page (page_data.json and screenshot.png) in run.
inline void WriteSavedPage(const std::filesystem::path& run, const std::string& url) {
  std::filesystem::create_directories(run);
  page_data::Save(testing::PageDataOf({{"url", url},
                                       {"domcontentloaded_timing", 0.42},
                                       {"imgB64", PngBase64(320, 200)},
                                       {"full_imgB64", PngBase64(320, 400)}}),
                  run);
}

}  // namespace vantrel::testing
