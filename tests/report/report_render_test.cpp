// Rendering the report: every section with nothing to show says so, text
// from the page or the AI stays text, and no picture outside the run is read.
#include "report/report_render.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "agent/replay_drift.h"
#include "report/report_record.h"
#include "report/summary.h"
#include "support/base64.h"
#include "tests/support/recording_log.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Markup that would run script if written raw; ESCAPED is the same text with the angle brackets as
// HTML entities, which is what the page must show.
constexpr const char* HOSTILE = "<img src=x onerror=alert(1)>";
constexpr const char* ESCAPED = "&lt;img src=x onerror=alert(1)&gt;";

report::ReportInputs Inputs(const fs::path& run, ordered_json issues_reviewed, std::string url) {
  return {.label = "HOME",
          .screenshot_path = run / "screenshot.png",
          .domcontentloaded_timing = 0.42,
          .url = std::move(url),
          .issues_reviewed = std::move(issues_reviewed),
          .out_dir = run,
          .brand_name = "Vantrel",
          .brand_icon = "https://vantrel.dev/logo.png",
          .brand_url = "https://vantrel.dev",
          .brand_report_headline = "AI Test Report"};
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Lowering lets the link
// check catch "JavaScript:" in any case.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Rendered(const fs::path& run, const report::ReportRecord& record) {
  RecordingLog log;
  ::testing::internal::CaptureStdout();
  auto address = report::Render(
      log, report::ViewInputsOf(RunFolder(run), record, summary::Read(RunFolder(run))),
      report::REPORT_TEMPLATE, {.open_in_browser = false});
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(address, "file://" + fs::absolute(run / "report.html").string());
  return ReadFile(run / "report.html");
}

// A run with only a saved page renders each empty section as its single sentence. It also writes
// the print and full variants and the default persona picture.
TEST(ReportRenderTest, EachEmptySectionSaysSoInOneLine) {
  TempDir dir;
  WriteSavedPage(dir.path(), "http://127.0.0.1:9/");
  std::string html = Rendered(dir.path(), report::Generate(Inputs(dir.path(), nullptr, "")));
  for (const char* line : {"No quality summary was generated for this run.",
                           "No issues passed the review for this page.",
                           "No persona feedback was gathered for this run.",
                           "No tests were executed for this page."}) {
    EXPECT_THAT(html, HasSubstr(line));
  }
  for (const char* file : {"report_pdf.html", "report_full.html", "images/custom_persona.jpg"}) {
    EXPECT_TRUE(fs::is_regular_file(dir.path() / file)) << file;
  }
  // Only the pictures the page shows are copied: here the default one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "images"), fs::directory_iterator()),
            1);
  // The print variant carries no script, the interactive page its filters.
  EXPECT_THAT(ReadFile(dir.path() / "report_pdf.html"), Not(HasSubstr("<script")));
  EXPECT_THAT(html, HasSubstr("<script"));
  // No src starts with "/", so no picture is linked by an absolute local path.
  EXPECT_THAT(html, Not(HasSubstr("src=\"/")));  // every local picture embedded
}

// A test the AI gave no answer for is neither passed nor failed.
TEST(ReportRenderTest, ATestThatCouldNotRunIsCountedApartFromTheFailedOnes) {
  // The record counts the unanswered test as failed (2), but the page splits it out through its
  // "ai_unavailable" error.
  TempDir dir;
  const fs::path run = dir.path();
  WriteSavedPage(run, "http://127.0.0.1:9/");
  const std::vector<TestStep> steps = {{0, "test", "start", nullptr},
                                       {1, "test", "Sign in", Action("click_element", "")}};
  WriteTestFolder(run, "passing", "Sign in works", true, steps);
  WriteTestFolder(run, "failing", "Wrong password is refused", false, steps);
  const fs::path unanswered = WriteTestFolder(run, "unanswered", "Sign out works", false, steps);
  // Written after WriteTestFolder so this results.json replaces the one the helper wrote.
  WriteJsonFile(unanswered / "results.json",
                {{"success", false},
                 {"reason", "The test could not run: the AI service gave no answer."},
                 {"error", "ai_unavailable"}});
  const report::ReportRecord record = report::Generate(Inputs(run, nullptr, ""));
  EXPECT_EQ(record.num_failed, 2);  // the record's count stays "did not pass"
  const std::string html = Rendered(run, record);
  EXPECT_THAT(html, HasSubstr("1 passed, 1 failed, 1 could not run (the AI gave no answer); "
                              "failed tests first"));
  // Passed over total: 1 of the 3 tests.
  EXPECT_THAT(html, HasSubstr("1 / 3 <span class=\"small muted\">passed</span>"));
  EXPECT_THAT(html, HasSubstr("<span class=\"badge error\">Could not run</span>"));
  EXPECT_THAT(html, HasSubstr("<span class=\"badge fail\">Failed</span>"));
}

// The model's pass stands, but a test that never acted on the page is no real pass.
TEST(ReportRenderTest, APassWithoutAnyActionIsMarkedApartFromTheRealPasses) {
  // A pass whose steps are only "noop" and "verify" gets its own badge, while "go_to_url" counts
  // as acting. Both still count among the 2 passed.
  TempDir dir;
  const fs::path run = dir.path();
  WriteSavedPage(run, "http://127.0.0.1:9/");
  WriteTestFolder(run, "idle", "Open the home page", true,
                  {{0, "test", "start", nullptr},
                   {1, "test", "Go to the home page", Action("noop", "")},
                   {2, "test", "Check the title", Action("verify", "")}});
  WriteTestFolder(
      run, "acted", "Sign in works", true,
      {{0, "test", "start", nullptr}, {1, "test", "Go to the home page", Action("go_to_url", "")}});
  const std::string html = Rendered(run, report::Generate(Inputs(run, nullptr, "")));
  EXPECT_THAT(html, HasSubstr("<span class=\"badge idle\">Passed without any action</span>"));
  EXPECT_THAT(html, HasSubstr("<span class=\"badge pass\">Passed</span>"));
  EXPECT_THAT(html, HasSubstr("2 passed (1 without any action), 0 failed"));
}

// Every text field of issues, feedback, summary and a test carries HOSTILE, and none may reach the
// page unescaped. "javascript:" URLs appear only as text. Pictures named by a climbing relative
// path or an absolute path outside the run are never read or named.
TEST(ReportRenderTest, TextFromThePageOrTheAiStaysTextInEverySection) {
  TempDir dir;
  TempDir elsewhere;
  const auto run = dir.path();
  WriteSavedPage(run, "javascript:alert(1)");
  const fs::path secret = elsewhere.path() / "secret.jpg";
  // The secret is a readable 2×2, three-channel JPEG (12 bytes), so its absence can only come from
  // the path being refused.
  WriteFile(secret, EncodeJpeg(Image{2, 2, 3, std::vector<unsigned char>(12, 99)}));

  ordered_json issue = TestIssue(HOSTILE, 9, HOSTILE);
  issue["bug_type"] = {HOSTILE};
  issue["possibly_relevant_page_console_text"] = HOSTILE;
  issue["url"] = "JavaScript:alert(1)";
  issue["image_url"] = "images/../../../../../../../.." + secret.string();
  ordered_json absolute_issue = TestIssue("absolute picture", 5);
  absolute_issue["image_url"] = secret.string();
  // An empty suggested fix is shown as "No fix suggested."
  absolute_issue["suggested_fix"] = "";
  WriteJsonFile(run / "feedback.json",
                {{"overall_score", 7},
                 {"overall_feedback_summary", HOSTILE},
                 {"overall_suggestions", {HOSTILE}},
                 {"user_persona_feedback",
                  {{{"key", "GENERAL"},
                    {"name", HOSTILE},
                    {"age", HOSTILE},
                    {"image_url", "images/../../" + secret.filename().string()},
                    {"persona_feedback_summary", HOSTILE},
                    {"persona_design_comments", HOSTILE},
                    {"persona_design_score", 6}}}}});
  WriteJsonFile(run / "summary.json", {{"quality_overview_sentance", HOSTILE},
                                       {"letter_grade", HOSTILE},
                                       {"best_aspects", {HOSTILE}}});
  WriteTestFolder(run, "hostile", HOSTILE, false,
                  {{0, "test", "start", nullptr}, {1, HOSTILE, HOSTILE, Action(HOSTILE, HOSTILE)}});
  report::ReportRecord record =
      report::Generate(Inputs(run, ReviewedIssues({issue, absolute_issue}), "javascript:alert(1)"));
  // Set after Generate so the page header's target name is covered too.
  record.target_name = HOSTILE;
  std::string html = Rendered(run, record);

  EXPECT_THAT(html, Not(HasSubstr(HOSTILE)));
  EXPECT_THAT(html, HasSubstr(ESCAPED));
  EXPECT_THAT(Lower(html), Not(HasSubstr("href=\"javascript:")));
  // The lowered page has no javascript: link, yet the address still appears as plain text.
  EXPECT_THAT(html, HasSubstr("javascript:alert(1)"));  // shown, not linked
  EXPECT_THAT(html, HasSubstr("No fix suggested."));
  // The secret picture is never read; the persona and testers keep a picture.
  const std::string secret_data = Base64Encode(ReadFile(secret));
  EXPECT_THAT(html, Not(HasSubstr(secret_data)));
  EXPECT_THAT(ReadFile(run / "report_full.html"), Not(HasSubstr(secret.string())));
  EXPECT_THAT(ReadFile(run / "report_full.html"), HasSubstr("src=\"images/custom_persona.jpg\""));
}

// The healed test has two drift steps: step 1 has the default outcome and counts as replayed, step
// 2 is healed, and none failed. With 3 requests, 6 saved and 2.5 s, that yields "1 steps replayed,
// 1 healed, 0 failed; AI requests: 3 (saved 6); 2.5 s".
TEST(ReportRenderTest, AReplayedTestShowsItsBadgeFiguresAndDriftedSteps) {
  TempDir dir;
  const auto run = dir.path();
  WriteSavedPage(run, "https://shop.test/");
  const auto healed =
      WriteTestFolder(run, "healed", "Sign in", true, {{0, "test", "start", nullptr}});
  Drift drift{.ai_requests = 3, .ai_saved = 6, .took = std::chrono::duration<double>(2.5)};
  drift.steps = {{.step_num = 1, .step_text = "Open the page"},
                 {.step_num = 2,
                  .step_text = "Sign in",
                  .outcome = StepOutcome::kHealed,
                  .why = "the element of click_element is not found",
                  .recorded = {{"tag", "button"}, {"text", HOSTILE}},
                  .found = {{"tag", "button"}, {"text", "Log in"}}}};
  WriteJsonFile(healed / DRIFT_FILE, drift.ToJson());
  const auto replayed =
      WriteTestFolder(run, "replayed", "Browse", true, {{0, "test", "start", nullptr}});
  // All steps replayed with recorded_validation set: the badge reads Replayed and the recorded
  // validation is kept.
  WriteJsonFile(replayed / DRIFT_FILE,
                Drift{.steps = {{.step_num = 1, .step_text = "Open the page"}},
                      .ai_saved = 3,
                      .recorded_validation = true}
                    .ToJson());
  // No drift file is written for this test, so it must add no replay line.
  WriteTestFolder(run, "agentic", "Search", true, {{0, "test", "start", nullptr}});
  const std::string html = Rendered(run, report::Generate(Inputs(run, nullptr, "")));

  EXPECT_THAT(html, HasSubstr("<span class=\"badge drift\">Healed</span>"));
  EXPECT_THAT(html,
              HasSubstr("1 steps replayed, 1 healed, 0 failed; AI requests: 3 (saved 6); 2.5 s"));
  // The healed step lists its reason, then the recorded and found elements. Recorded text from the
  // page is escaped here too.
  EXPECT_THAT(html, HasSubstr("<li><b>Step 2. Sign in</b> (healed): the element of click_element "
                              "is not found; recorded: the button “" +
                              std::string(ESCAPED) + "”; found instead: the button “Log in”</li>"));
  EXPECT_THAT(html, Not(HasSubstr(HOSTILE)));
  EXPECT_THAT(html, HasSubstr("<span class=\"badge pass\">Replayed</span>"));
  EXPECT_THAT(html, HasSubstr("Every step matched the recording, so its validation stands"));
  // The test the agent ran alone has no replay line.
  std::size_t replay_lines = 0;
  // Searching again from at + 1 moves past each match, so every "Replay:" line is counted once.
  for (auto at = html.find("<b>Replay:</b>"); at != std::string::npos;
       at = html.find("<b>Replay:</b>", at + 1)) {
    ++replay_lines;
  }
  // One replay line per test with a drift file, two in all.
  EXPECT_EQ(replay_lines, 2u);
}

}  // namespace
}  // namespace vantrel::testing
