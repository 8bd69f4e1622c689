// Phases whose product is the AI's answers, with the fake AI failing all or
// some of their requests: a phase whose every request failed fails with the
// count and the first reason and writes no result that would read as a clean
// page; a phase with some failures goes on, counts them in its file and
// warns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "ai/request.h"
#include "authoring/generate.h"
#include "feedback/feedback.h"
#include "pipeline/static_checks.h"
#include "report/summary.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* PANEL_PROMPT = "return only valid JSON of this exacting format:";
constexpr const char* CUSTOM_PROMPT = "Provide feedback for this persona: ";
constexpr const char* GENERATE_PROMPT = "comprehensive positive test cases";
constexpr const char* GRADED_SUMMARY_PROMPT = "The page issue data is: ";
constexpr const char* UI_AUDIT = "UI quality auditor";
constexpr const char* ACCESSIBILITY_AUDIT = "accessibility expert trained on WCAG 2.2";
// What a request that met 500 on every attempt reports.
constexpr const char* GAVE_UP_ON_500 =
    "no usable answer in 6 attempts (the last: Anthropic refused the request (500 api_error): "
    "Internal server error (injected by fake_ai).)";

// What a request whose every answer lacked what its prompt asks for reports.
std::string GaveUpOnShape(const std::string& last) {
  return "no usable answer in 6 attempts (the last: " + last + ")";
}

ordered_json Status(ordered_json match, int status) {
  return {{"match", std::move(match)}, {"status", status}};
}

// Console and traffic entries: twelve basic audits run; no page type is detected.
PageData CapturedPage() {
  return testing::PageDataOf(
      {{"url", "http://127.0.0.1:9/shop"},
       {"app_name", "Shop"},
       {"label", "HOME"},
       {"imgB64", PngBase64(40)},
       {"full_imgB64", PngBase64(50)},
       {"page_text", "Welcome"},
       {"console", {"TypeError: total is undefined"}},
       {"network_traffic", {{{"url", "http://127.0.0.1:9/app.js"}, {"status", 404}}}}});
}

ordered_json Persona(const std::string& key) {
  return {{"key", key}, {"name", "Ben"}, {"age", 41}, {"biography", "Bio of Ben"}};
}

// Each phase runs against the fake, whose retries wait no time: requests
// meeting 500 give up at once.
using Phase = std::function<void(AiContext ai, const fs::path& out_dir, Log& log)>;

void StaticChecks(AiContext ai, const fs::path& out_dir, Log& log) {
  RunToCompletion(
      RunStaticChecks(CapturedPage(), out_dir, {.report_threshold = 9, .ai = ai}, &log));
}

void Feedback(AiContext ai, const fs::path& out_dir, Log& log) {
  RunToCompletion(feedback::RunFeedback(
      CapturedPage(), out_dir, {.num_feedback = 3, .custom_personas = {Persona("k-ben")}, .ai = ai},
      &log));
}

void TestGeneration(AiContext ai, const fs::path&, Log& log) {
  RunToCompletion(Generate(ai, log, CapturedPage()));
}

void GradedSummary(AiContext ai, const fs::path&, Log& log) {
  RunToCompletion(
      summary::Generate({.label = "HOME", .domcontentloaded_timing = 0.5, .ai = ai}, &log));
}

// The value at pointer ("" for the whole file), or a marker when it is missing.
ordered_json At(const ordered_json& file, const std::string& pointer) {
  if (pointer.empty()) return file;
  const ordered_json::json_pointer at(pointer);
  return file.contains(at) ? file.at(at) : ordered_json("(missing)");
}

TEST(RequestFailuresTest, APhaseWhoseEveryRequestFailedFailsWithTheCountAndTheFirstReason) {
  const ordered_json two_issues = Rule(ACCESSIBILITY_AUDIT, {{"bug_title", "Contrast"}});
  const ordered_json second_issue = Rule(UI_AUDIT, {{"bug_title", "Overlap"}});
  const ordered_json keep_both = Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}});
  struct Case {
    std::string name;
    std::vector<ordered_json> rules;
    Phase phase;
    std::string message;
    std::vector<std::string> not_written;
  };
  const std::vector<std::string> checker_files = {"all_issues.json", "check_summary.json",
                                                  "executive_summary.json"};
  const Case cases[] = {
      {"audits answering 500",
       {Status(AUDIT_PROMPT, 500)},
       StaticChecks,
       std::string("all 12 audits failed: Accessibility Audit: ") + GAVE_UP_ON_500,
       checker_files},
      {"audits refusing the request: the service's own words",
       {Status(AUDIT_PROMPT, 400)},
       StaticChecks,
       "all 12 audits failed: Accessibility Audit: Anthropic refused the request (400 "
       "invalid_request_error): Error 400 (injected by fake_ai).",
       checker_files},
      {"audits answering an empty text",
       {{{"match", AUDIT_PROMPT}, {"text", ""}}},
       StaticChecks,
       "all 12 audits failed: Accessibility Audit: the AI service gave no answer",
       checker_files},
      {"audits answering text without JSON",
       {{{"match", AUDIT_PROMPT}, {"garbage", true}}},
       StaticChecks,
       "all 12 audits failed: Accessibility Audit: " +
           GaveUpOnShape("a JSON string instead of an object with \"bug_title\""),
       checker_files},
      {"audits answering an object that is no issue",
       {Rule(AUDIT_PROMPT, {{"issues", ordered_json::array()}})},
       StaticChecks,
       "all 12 audits failed: Accessibility Audit: " +
           GaveUpOnShape("an answer without \"bug_title\""),
       checker_files},
      {"reviews answering without a score",
       {two_issues, second_issue, Rule(AUDIT_PROMPT, ordered_json::array()), keep_both,
        Rule(REVIEW_PROMPT, {{"is_real_bug", true}})},
       StaticChecks,
       "all 2 reviews failed: Contrast: " + GaveUpOnShape("an answer without \"confidence_score\""),
       {"issues_reviewed.json"}},
      {"panel and persona answering without their keys",
       {Rule(PANEL_PROMPT, {{"overall_score", 3}}), Rule(CUSTOM_PROMPT, {{"biography", "Ben"}})},
       Feedback,
       "all 2 feedback requests failed: GENERAL: " +
           GaveUpOnShape("an answer without \"user_persona_feedback\""),
       {"feedback.json"}},
      {"test generation answering test cases without steps",
       {Rule(GENERATE_PROMPT, ordered_json::array({{{"title", "Log in"}}}))},
       TestGeneration,
       "Failed to generate tests: the test generation request failed: " +
           GaveUpOnShape("an answer without \"test_steps\""),
       {}},
      {"graded summary answering without a grade",
       {Rule(GRADED_SUMMARY_PROMPT, {{"summary", "Fine"}})},
       GradedSummary,
       "the summary request failed: " + GaveUpOnShape("an answer without \"letter_grade\""),
       {}},
      {"reviews answering 500",
       {two_issues, second_issue, Rule(AUDIT_PROMPT, ordered_json::array()), keep_both,
        Status(REVIEW_PROMPT, 500)},
       StaticChecks,
       std::string("all 2 reviews failed: Contrast: ") + GAVE_UP_ON_500,
       {"issues_reviewed.json"}},
      {"panel and persona answering 500",
       {Status(PANEL_PROMPT, 500), Status(CUSTOM_PROMPT, 500)},
       Feedback,
       std::string("all 2 feedback requests failed: GENERAL: ") + GAVE_UP_ON_500,
       {"feedback.json"}},
      {"test generation answering 500",
       {Status(GENERATE_PROMPT, 500)},
       TestGeneration,
       std::string("Failed to generate tests: the test generation request failed: ") +
           GAVE_UP_ON_500,
       {}},
      {"graded summary answering 500",
       {Status(GRADED_SUMMARY_PROMPT, 500)},
       GradedSummary,
       std::string("the summary request failed: ") + GAVE_UP_ON_500,
       {}},
      {"graded summary answering a list",
       {Rule(GRADED_SUMMARY_PROMPT, ordered_json::array({"A"}))},
       GradedSummary,
       "the summary request failed: " +
           GaveUpOnShape("a list of string values instead of an object with \"letter_grade\""),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAiClient ai(c.rules);
    TempDir dir;
    // An earlier run's review must not survive a review of new issues that failed.
    WriteJsonFile(dir.path() / "issues_reviewed.json", nullptr);
    RecordingLog log;
    try {
      c.phase(ai.Context(), dir.path(), log);
      ADD_FAILURE() << "the phase reported success";
    } catch (const Error& failure) {
      EXPECT_THAT(failure.what(), StartsWith(c.message));
    }
    for (const auto& file : c.not_written) EXPECT_FALSE(fs::exists(dir.path() / file)) << file;
  }
}

TEST(RequestFailuresTest, APhaseWithSomeFailedRequestsGoesOnAndCountsThem) {
  const ordered_json contrast = Rule(ACCESSIBILITY_AUDIT, {{"bug_title", "Contrast"}});
  const ordered_json overlap = Rule(UI_AUDIT, {{"bug_title", "Overlap"}});
  const ordered_json no_issue = Rule(AUDIT_PROMPT, ordered_json::array());
  const ordered_json keep_both = Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}});
  const ordered_json keep_one = Rule(DEDUP_PROMPT, {{"unique_issues", {0}}});
  const ordered_json overlap_review_fails = Status({REVIEW_PROMPT, "- Title: Overlap"}, 500);
  struct Case {
    std::string name;
    std::vector<ordered_json> rules;
    Phase phase;
    std::vector<std::tuple<std::string, std::string, ordered_json>> values;  // file, pointer, value
    std::optional<std::string> warning;
  };
  const Case cases[] = {
      {"nothing failed: the files keep their success form",
       {contrast, no_issue, keep_one, Rule(REVIEW_PROMPT, {{"confidence_score", 3}})},
       StaticChecks,
       {{"check_summary.json", "/failed_audits", 0},
        {"check_summary.json", "/executive_summary_computed", false},
        {"check_summary.json", "/checks_performed/11", "WCAG Audit"},
        {"issues_reviewed.json", "", nullptr}},
       std::nullopt},
      {"one audit of twelve",
       {Status(UI_AUDIT, 500), contrast, no_issue, keep_one,
        Rule(REVIEW_PROMPT, {{"confidence_score", 9}})},
       StaticChecks,
       {{"check_summary.json", "/failed_audits", 1},
        {"check_summary.json", "/total_issues_found", 1},
        {"check_summary.json", "/checks_performed/10", "UI Audit"}},
       std::string("WARNING: 1 of 12 audits failed; the first: UI Audit: ") + GAVE_UP_ON_500},
      {"the executive summary: computed from the issues instead",
       {contrast, overlap, no_issue, keep_both, Status(SUMMARY_PROMPT, 500),
        Rule(REVIEW_PROMPT, {{"confidence_score", 9}})},
       StaticChecks,
       {{"check_summary.json", "/failed_audits", 0},
        {"check_summary.json", "/executive_summary_computed", true},
        {"executive_summary.json", "/total_issues", 2}},
       std::string("WARNING: the executive summary request failed (") + GAVE_UP_ON_500 +
           "); the summary is computed from the issues."},
      {"one review of two, the other rejected: a record, not null",
       {contrast, overlap, no_issue, keep_both, overlap_review_fails,
        Rule(REVIEW_PROMPT, {{"confidence_score", 3}})},
       StaticChecks,
       {{"issues_reviewed.json", "/review_metadata/failed_reviews", 1},
        {"issues_reviewed.json", "/review_metadata/total_issues_reviewed", 1},
        {"issues_reviewed.json", "/review_metadata/issues_failed", 1},
        {"issues_reviewed.json", "/passed_issues", ordered_json::array()}},
       std::string("WARNING: 1 of 2 reviews failed; the first: Overlap: ") + GAVE_UP_ON_500},
      {"one review of two, the other passed",
       {contrast, overlap, no_issue, keep_both, overlap_review_fails,
        Rule(REVIEW_PROMPT, {{"confidence_score", 9}})},
       StaticChecks,
       {{"issues_reviewed.json", "/review_metadata/failed_reviews", 1},
        {"issues_reviewed.json", "/review_metadata/issues_passed", 1},
        {"issues_reviewed.json", "/passed_issues/0/issue/bug_title", "Contrast"}},
       std::string("WARNING: 1 of 2 reviews failed; the first: Overlap: ") + GAVE_UP_ON_500},
      {"a deduplication answer without unique_issues: distinct issues kept",
       {contrast, overlap, no_issue, Rule(DEDUP_PROMPT, {{"duplicates", ordered_json::array()}}),
        Rule(REVIEW_PROMPT, {{"confidence_score", 9}})},
       StaticChecks,
       {{"check_summary.json", "/total_issues_found", 2},
        {"issues_reviewed.json", "/review_metadata/issues_passed", 2}},
       "WARNING: Deduplication failed (" + GaveUpOnShape("an answer without \"unique_issues\"") +
           "); merged the issues whose titles and elements are the same: 2 of 2 kept."},
      {"a deduplication answer without unique_issues: the same finding twice merged",
       {contrast, Rule(UI_AUDIT, {{"bug_title", " contrast "}}), no_issue,
        Rule(DEDUP_PROMPT, {{"duplicates", ordered_json::array()}}),
        Rule(REVIEW_PROMPT, {{"confidence_score", 9}})},
       StaticChecks,
       {{"check_summary.json", "/total_issues_found", 2},
        {"deduplicated_issues.json", "/0/bug_title", "Contrast"},
        {"issues_reviewed.json", "/review_metadata/issues_passed", 1}},
       "WARNING: Deduplication failed (" + GaveUpOnShape("an answer without \"unique_issues\"") +
           "); merged the issues whose titles and elements are the same: 1 of 2 kept."},
      {"the panel of two feedback requests",
       {Status(PANEL_PROMPT, 500), Rule(CUSTOM_PROMPT, {{"persona_score", 5}})},
       Feedback,
       {{"feedback.json", "/failed_feedback_requests", 1},
        {"feedback.json", "/user_persona_feedback/0/key", "k-ben"}},
       std::string("WARNING: 1 of 2 feedback requests failed; the first: GENERAL: ") +
           GAVE_UP_ON_500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAiClient ai(c.rules);
    TempDir dir;
    RecordingLog log;
    c.phase(ai.Context(), dir.path(), log);
    for (const auto& [file, pointer, value] : c.values) {
      EXPECT_EQ(At(ReadJsonFile(dir.path() / file), pointer), value) << file << pointer;
    }
    if (c.warning) {
      EXPECT_TRUE(log.Wrote(*c.warning)) << *c.warning;
    } else {
      for (const auto& line : log.lines) EXPECT_THAT(line, ::testing::Not(HasSubstr("WARNING")));
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
