// The executor end to end: real Chromium on the fixture site, the fake AI
// service playing the agent (its rules tell the prompts apart by their
// headings and the current step).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/step_loop.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/browser_harness.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

using testing::BrowserHarness;
using testing::FakeAiClient;
using testing::RecordingLog;
using testing::TempDir;

// The fake service tells prompts apart by these headings: one asks for the next action, one asks
// whether the current step is done, one asks for the final verdict on the test.
constexpr const char* ACTION_REQUEST = "### ALLOWED ACTIONS";
constexpr const char* STEP_CHECK = "### PREVIOUS PAGE DATA";
constexpr const char* VALIDATION = "### TEST DEFINITION";

// Every answer built here carries the same reason and memory, which is why each recorded action
// after action 0 stores ai_memory "noted".
ordered_json Action(const std::string& name, ordered_json params) {
  return {{"action_name", name},
          {"params", std::move(params)},
          {"reason", "next"},
          {"memory", "noted"}};
}

// The agent's answer for an action request of one step (the n-th time).
ordered_json ActionRule(int step, ordered_json answer, std::vector<std::string> also = {}) {
  // The heading and the step line always come first. Extra texts from also tie the rule to prompts
  // that already list them, as the first test does to send the click only after step 3 has typed
  // the password.
  ordered_json match = {ACTION_REQUEST, "Current Step: " + std::to_string(step)};
  for (auto& text : also) match.push_back(std::move(text));
  return {{"match", match}, {"answer", std::move(answer)}};
}

// Unlike ActionRule, this adds no step line of its own, so StepDone(true) with no texts answers
// the check of any step. Texts such as "2. noop(" hold a verdict back until the step's history
// lists that many actions.
ordered_json StepDone(bool complete, std::vector<std::string> match = {}) {
  ordered_json texts = {STEP_CHECK};
  for (auto& text : match) texts.push_back(std::move(text));
  return {{"match", texts},
          {"answer",
           {{"step_complete", complete}, {"reason", "judged"}, {"step_summary", "did the step"}}}};
}

// Action folders are numbered from 0, the record saved before any action. Folder n also holds the
// page state that action n+1 is planned on.
ordered_json ReadInfo(const std::filesystem::path& steps, int action) {
  return ReadJsonFile(steps / std::to_string(action) / "action_info.json");
}

// The view box of the first interactive element whose rendering contains
// text, in the snapshot saved in folder.
std::array<int, 4> ViewBoxOf(const std::filesystem::path& folder, const std::string& text) {
  // Throwing rather than returning a default box makes a missing element fail the test instead of
  // checking pixels in the wrong place.
  const NodeMap nodes = GetMapping(testing::PageDataOf(ReadJsonFile(folder / "page_data.json")));
  for (const auto& [id, node] : nodes) {
    const auto line = ToStr(*node);
    if (node->is_interactive && line && line->find(text) != std::string::npos) {
      if (const auto box = GetViewBox(node.get())) return *box;
    }
  }
  throw std::runtime_error("no element with " + text + " in " + folder.string());
}

Image Screenshot(const std::filesystem::path& steps, int action, const char* file) {
  return ReadImageFile(steps / std::to_string(action) / file);
}

bool IsRed(const Image& image, int x, int y) {
  // Pixels are stored row by row with channels interleaved: for width 100 and 4 channels, pixel
  // (2, 1) starts at (1 * 100 + 2) * 4 = 408. Only the first three channels are read, so an alpha
  // channel doesn't matter.
  const auto* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
  return p[0] > 200 && p[1] < 60 && p[2] < 60;
}

// Red pixels on the rim of box (the highlight's border is drawn inside it).
int RedOnRim(const Image& image, const std::array<int, 4>& box) {
  const auto [x, y, w, h] = box;
  int red = 0;
  // Samples one pixel in from each edge: for box {10, 20, 30, 40} these are rows 21 and 58 and
  // columns 11 and 38. Corners are counted twice, which is harmless since callers only compare the
  // count with zero.
  for (int i = x; i < x + w; ++i) red += IsRed(image, i, y + 1) + IsRed(image, i, y + h - 2);
  for (int j = y; j < y + h; ++j) red += IsRed(image, x + 1, j) + IsRed(image, x + w - 2, j);
  return red;
}

// Pixels of a and b that differ, leaving out the 3 px rim inside box; -1
// when the pictures differ in shape.
int DifferingOutsideRim(const Image& a, const Image& b, const std::array<int, 4>& box) {
  // A size mismatch returns -1 rather than a count, so EXPECT_EQ(..., 0) can't pass on pictures
  // that can't be compared.
  if (a.width != b.width || a.height != b.height || a.channels != b.channels) return -1;
  const int x = box[0], y = box[1], w = box[2], h = box[3];
  // True only for the 3 px band just inside the box, e.g. columns 10 to 12 and 37 to 39 for box
  // {10, 20, 30, 40}; every pixel outside the box is compared.
  const auto on_rim = [=](int i, int j) {
    const bool inside = i >= x && i < x + w && j >= y && j < y + h;
    return inside && (i < x + 3 || i >= x + w - 3 || j < y + 3 || j >= y + h - 3);
  };
  int differing = 0;
  for (int j = 0; j < a.height; ++j) {
    for (int i = 0; i < a.width; ++i) {
      if (on_rim(i, j)) continue;
      const std::size_t at = (static_cast<std::size_t>(j) * a.width + i) * a.channels;
      // Counts a pixel once when any of its first three channels differ; alpha is ignored.
      differing += !std::equal(&a.pixels[at], &a.pixels[at] + 3, &b.pixels[at]);
    }
  }
  return differing;
}

// Compares channel by channel inside the box, using the same coordinates in both images, and stops
// at the first difference.
bool RegionDiffers(const Image& a, const Image& b, const std::array<int, 4>& box) {
  const auto [x, y, w, h] = box;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      for (int c = 0; c < 3; ++c) {
        const auto at = [&](const Image& image) {
          return image.pixels[(static_cast<std::size_t>(j) * image.width + i) * image.channels + c];
        };
        if (at(a) != at(b)) return true;
      }
    }
  }
  return false;
}

// The URL becomes navigation step 1 and the setup script's one step becomes step 2, with ${user}
// filled in from its parameters. The script's own step is step 3, so four actions run before
// validation.
TEST(ExecutorTest, RunsASetupScriptAndALoginTestRecordingEveryAction) {
  auto& harness = BrowserHarness::Get();
  const std::string site = harness.site().Url127();
  // Actions 1 and 2 come one per step. In step 3 the plain rule types the password, and once that
  // input_text is in the step's history the other rule answers with the click. Of the step checks,
  // the click-bound one closes step 3, the "Current Step: 3" one keeps it open after the password,
  // and the plain one closes steps 1 and 2.
  FakeAiClient ai({
      ActionRule(1, Action("go_to_url", {{"url", site + "/login.html"}})),
      ActionRule(
          2, Action("input_text", {{"index", "{{element:id=\"username\"}}"}, {"text", "tester"}})),
      ActionRule(3, Action("click_element", {{"index", "{{element:Sign in}}"}}),
                 {"1. input_text("}),
      ActionRule(
          3, Action("input_text", {{"index", "{{element:id=\"password\"}}"}, {"text", "secret"}})),
      StepDone(true, {"2. click_element("}),
      StepDone(false, {"Current Step: 3"}),
      StepDone(true),
      {{"match", VALIDATION},
       {"answer", {{"goal_met", true}, {"reason", "signed in"}, {"final_summary", "logged in"}}}},
  });
  TempDir dir;
  harness.Run([&](PageSession& page) -> Task<void> {
    // setup_script is passed as raw JSON; its parameters list gives the value that replaces
    // ${user}.
    TestDefinition test_def{
        .script = Script::FromJson({"Enter the password and sign in"}, nullptr),
        .url = site + "/login.html",
        .validation_conditions = "The account page is shown",
        .setup_script = ordered_json{
            {"steps", {"Enter the user name ${user}"}},
            {"expected_test_input_parameters", {{{"name", "user"}, {"value", "tester"}}}}}};
    RecordingLog log;
    const TestResult result = co_await Execute(
        page, test_def, {.out_dir = dir.path(), .max_actions = 20, .ai = ai.Context()}, log);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.reason, "signed in");
    EXPECT_EQ(result.summary, "logged in");
    // Ending on /account shows that the click on Sign in submitted the form in the real browser.
    EXPECT_TRUE(page.Url().ends_with("/account")) << page.Url();
    EXPECT_TRUE(log.Wrote("Prepare test to execute."));
    // The record before the first step is made, not navigated to.
    for (const auto& [start, action] : page.actions()) EXPECT_NE(action.url_b, "about:blank");
  });

  // setup_script.json keeps the script as given, with the placeholder unfilled; only the recorded
  // step text is substituted.
  EXPECT_EQ(ReadJsonFile(dir.path() / "setup_script.json")["steps"][0],
            "Enter the user name ${user}");
  const auto steps = dir.path() / "steps";
  // These are the exact keys of every action_info.json, in order. ordered_json keeps insertion
  // order, so comparing the collected names checks the order as well.
  const std::vector<std::string> keys = {"generation_conversation",
                                         "exec_result",
                                         "ai_memory",
                                         "step_done_conversation",
                                         "step_num",
                                         "action_num",
                                         "step_text",
                                         "step_type"};
  // Action 0 is recorded on the blank page before navigating: an all-white screenshot, about:blank
  // page data, the first step's text, and an empty memory since no answer has come yet.
  const ordered_json initial = ReadInfo(steps, 0);
  const Image blank = Screenshot(steps, 0, "screenshot.png");
  EXPECT_TRUE(std::all_of(blank.pixels.begin(), blank.pixels.end(), [](unsigned char value) {
    return value == 255;
  })) << "a white page";
  EXPECT_EQ(ReadJsonFile(steps / "0" / "page_data.json")["url"], "about:blank");
  EXPECT_EQ(initial["step_text"], "go_to_url: " + site + "/login.html");
  EXPECT_EQ(initial["step_type"], "setup");
  EXPECT_EQ(initial["ai_memory"], "");
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "go_to_url"}, {2, "input_text"}, {3, "input_text"}, {4, "click_element"}};
  // Each of actions 1 to 4 must have a full record with both screenshots, and no full-page
  // screenshot.
  for (const auto& [action, name] : expected) {
    SCOPED_TRACE(action);
    const ordered_json info = ReadInfo(steps, action);
    std::vector<std::string> written;
    for (const auto& [key, value] : info.items()) written.push_back(key);
    EXPECT_EQ(written, keys);
    EXPECT_EQ(info["action_num"], action);
    EXPECT_EQ(info["generation_conversation"]["action_name"], name);
    EXPECT_EQ(info["exec_result"]["status"], "ok");
    EXPECT_EQ(info["ai_memory"], "noted");
    EXPECT_TRUE(
        std::filesystem::is_regular_file(steps / std::to_string(action) / "screenshot.png"));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(steps / std::to_string(action) / "action_screenshot.png"));
    EXPECT_FALSE(std::filesystem::exists(steps / std::to_string(action) / "screenshot_full.png"));
  }
  // Validation writes no action folder, so the folders stop at the four actions.
  EXPECT_FALSE(std::filesystem::exists(steps / "5"));
  EXPECT_EQ(ReadInfo(steps, 2)["step_text"], "Enter the user name tester");
  EXPECT_EQ(ReadInfo(steps, 2)["step_type"], "setup");
  EXPECT_EQ(ReadInfo(steps, 3)["step_type"], "test");
  // Action 3's step check said incomplete, which is what let step 3 take a second action.
  EXPECT_EQ(ReadInfo(steps, 3)["step_done_conversation"]["step_complete"], false);
  EXPECT_TRUE(
      ReadInfo(steps, 4)["exec_result"]["reason"].is_null());  // a click that worked has no reason

  // The click was planned on the state of action 3: its screenshot shows the
  // red box on the button, that state's own screenshot has none.
  const auto button = ViewBoxOf(steps / "3", "Sign in");
  EXPECT_GT(RedOnRim(Screenshot(steps, 4, "action_screenshot.png"), button), 0);
  EXPECT_EQ(RedOnRim(Screenshot(steps, 3, "screenshot.png"), button), 0);
  EXPECT_EQ(RedOnRim(Screenshot(steps, 4, "screenshot.png"), button), 0);
  // It is that state's screenshot with the box drawn on: nothing else differs.
  EXPECT_EQ(DifferingOutsideRim(Screenshot(steps, 4, "action_screenshot.png"),
                                Screenshot(steps, 3, "screenshot.png"), button),
            0);
  // Typing is shot afterwards: the field differs from the state before the action.
  const auto username = ViewBoxOf(steps / "1", "id=\"username\"");
  // The box is shrunk by 4 px on every side, e.g. {100, 50, 200, 30} becomes {104, 54, 192, 22}.
  // This keeps the 3 px band that DifferingOutsideRim leaves to the highlight out of the
  // comparison, so only the field's content is compared.
  EXPECT_TRUE(RegionDiffers(Screenshot(steps, 2, "action_screenshot.png"),
                            Screenshot(steps, 1, "screenshot.png"),
                            {username[0] + 4, username[1] + 4, username[2] - 8, username[3] - 8}));
}

// The highlight on a page scrolled by action 2 must sit at the button's viewport position.
TEST(ExecutorTest, HighlightsSitOnTheElementOfAScrolledPage) {
  auto& harness = BrowserHarness::Get();
  FakeAiClient ai({
      ActionRule(1, Action("go_to_url",
                           {{"url", harness.site().Url127() + "/executor/scrolled-button.html"}})),
      ActionRule(2, Action("scroll_down", {{"amount", 500}})),
      ActionRule(3, Action("click_element", {{"index", "{{element:Far button}}"}})),
      StepDone(true),
  });
  TempDir dir;
  harness.Run([&](PageSession& page) -> Task<void> {
    const TestDefinition test_def{
        .script = Script::FromJson({"Scroll down 500 pixels", "Click the far button"}, nullptr),
        .url = harness.site().Url127() + "/executor/scrolled-button.html"};
    const TestResult result = co_await Execute(
        page, test_def, {.out_dir = dir.path(), .max_actions = 20, .ai = ai.Context()});
    EXPECT_TRUE(result.success) << result.reason;
    // With validation_conditions left unset, the run ends after the last step with this fixed
    // summary.
    EXPECT_EQ(result.summary, "All steps complete and no validation provided.");
    EXPECT_EQ(co_await page.Evaluate("window.scrollY"), 500);
  });
  const auto steps = dir.path() / "steps";
  // Folder 2 holds the state after the scroll, which the click of action 3 was planned on.
  const auto button = ViewBoxOf(steps / "2", "Far button");
  // The 500 subtracted is the scroll of action 2.
  EXPECT_EQ(button[1], 800 - 500);  // viewport coordinates of the scrolled page
  EXPECT_GT(RedOnRim(Screenshot(steps, 3, "action_screenshot.png"), button), 0);
  EXPECT_EQ(RedOnRim(Screenshot(steps, 2, "screenshot.png"), button), 0);
}

// Step 1 is the navigation to the URL, so the optional line is step 2; its failed action must not
// end the test.
TEST(ExecutorTest, AFailedActionSkipsAnOptionalStep) {
  auto& harness = BrowserHarness::Get();
  FakeAiClient ai({
      // An empty text is refused with "retry", which skips an optional step.
      ActionRule(1, Action("go_to_url", {{"url", harness.site().Url127() + "/login.html"}})),
      ActionRule(2, Action("input_text", {{"index", "{{element:id=\"username\"}}"}, {"text", ""}})),
      ActionRule(3, Action("noop", ordered_json::object())),
      StepDone(true),
  });
  TempDir dir;
  harness.Run([&](PageSession& page) -> Task<void> {
    // The optional line's leading spaces are absent from the logged message and the substitute
    // summary, which show the step trimmed.
    const TestDefinition test_def{
        .script =
            Script::FromJson({"  [optional] Clear the user name", "Look at the form"}, nullptr),
        .url = harness.site().Url127() + "/login.html"};
    RecordingLog log;
    const TestResult result = co_await Execute(
        page, test_def, {.out_dir = dir.path(), .max_actions = 20, .ai = ai.Context()}, log);
    EXPECT_TRUE(result.success) << result.reason;
    EXPECT_TRUE(log.Wrote(
        "Skipping optional step 2: [optional] Clear the user name because action failed."));
  });
  // The skipped action's record is rewritten: exec_result becomes a skip, and the step check is a
  // made-up verdict that keeps the original status and reason. The two spaces before "Original"
  // are part of the expected text.
  const ordered_json skipped = ReadInfo(dir.path() / "steps", 2);
  EXPECT_EQ(skipped["exec_result"],
            ordered_json({{"status", "skip"}, {"reason", "Optional step skipped."}}));
  EXPECT_EQ(
      skipped["step_done_conversation"],
      ordered_json(
          {{"step_complete", true},
           {"reason",
            "Optional step marked complete after failed action.  Original status: retry -- reason: "
            "No input provided for text entry."},
           {"step_summary",
            "[optional skipped] Optional step skipped: [optional] Clear the user name"}}));
  EXPECT_EQ(ReadInfo(dir.path() / "steps", 3)["exec_result"]["status"], "ok");
  // The next step's prompt carries the substitute summary.
  bool summarised = false;
  // The step-3 action prompt must list the skipped step under its number 2 with the substitute
  // summary.
  for (const auto& request : ai.Requests()) {
    const std::string prompt = request["prompt"];
    if (prompt.find("Current Step: 3") != std::string::npos &&
        prompt.find("2. [optional skipped] Optional step skipped:") != std::string::npos) {
      summarised = true;
    }
  }
  EXPECT_TRUE(summarised);
}

// Runs test_def and returns the ExecutionError it must raise.
ExecutionError ExpectExecError(FakeAiClient& ai, const TestDefinition& test_def,
                               const std::filesystem::path& out_dir, int max_actions) {
  // Only ExecutionError is caught, so any other exception leaves Run. A normal return from Execute
  // becomes a runtime_error so the test fails. The optional carries the copy out of the coroutine.
  std::optional<ExecutionError> raised;
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    try {
      co_await Execute(page, test_def,
                       {.out_dir = out_dir, .max_actions = max_actions, .ai = ai.Context()});
    } catch (const ExecutionError& error) {
      raised = error;
    }
  });
  if (!raised) throw std::runtime_error("Execute did not raise");
  return *raised;
}

// With the same one-step test, a budget of 1 stops at step 1 before a folder for action 1 exists.
// A budget of 3 lets the noop run, closes the step and reaches validation as action 2.
TEST(ExecutorTest, TheActionBudgetCountsActionsOverTheWholeTest) {
  // After one noop only "1. noop(" is in the history, so the false verdict, which also needs "2.
  // noop(", doesn't match and the step closes.
  FakeAiClient ai({
      ActionRule(1, Action("noop", ordered_json::object())),
      StepDone(false, {"1. noop(", "2. noop("}),
      StepDone(true, {"1. noop("}),
  });
  // validation_conditions is an empty string here, not left unset.
  const TestDefinition one_step{.script = Script::FromJson({"Look"}, nullptr),
                                .validation_conditions = ""};
  {
    SCOPED_TRACE("a budget of 1 allows no action");
    TempDir dir;
    const ExecutionError error = ExpectExecError(ai, one_step, dir.path(), 1);
    EXPECT_STREQ(error.what(), "Exceeded max number of actions.");
    EXPECT_EQ(error.step_num, 1);
    EXPECT_EQ(error.step_type, "test");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "steps" / "1"));
  }
  {
    SCOPED_TRACE("a budget of 3 completes a one-action step");
    TempDir dir;
    // The validation answer comes from the catch-all default ({}), which is no valid answer:
    // reaching it shows that an empty condition still asks for validation.
    const ExecutionError error = ExpectExecError(ai, one_step, dir.path(), 3);
    EXPECT_STREQ(error.what(), "Invalid LLM validate testcase result.");
    EXPECT_EQ(error.action_num, 2);
  }
}

// After the first noop the step check answers false. After the second, the "2. noop(" rule says
// complete, yet the run still ends on the budget as action 3, and folder 2 keeps that complete
// verdict.
TEST(ExecutorTest, ASecondActionOnABudgetOfThreeEndsTheTest) {
  FakeAiClient ai({
      ActionRule(1, Action("noop", ordered_json::object())),
      StepDone(true, {"2. noop("}),
      StepDone(false),
  });
  TempDir dir;
  const ExecutionError error =
      ExpectExecError(ai, {.script = Script::FromJson({"Look twice"}, nullptr)}, dir.path(), 3);
  EXPECT_STREQ(error.what(), "Exceeded max number of actions.");
  EXPECT_EQ(error.action_num, 3);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "steps" / "2"));
  EXPECT_EQ(ReadInfo(dir.path() / "steps", 2)["step_done_conversation"]["step_complete"], true);
}

// An index that matches no element fails every try: the agent is asked three times, the record
// stays in folder 1, and the third failure ends the test.
TEST(ExecutorTest, ThreeUnknownIndexesEndTheTestWithOneFolder) {
  FakeAiClient ai({ActionRule(1, Action("click_element", {{"index", 9999}}))});
  TempDir dir;
  const ExecutionError error =
      ExpectExecError(ai, {.script = Script::FromJson({"Click it"}, nullptr)}, dir.path(), 20);
  EXPECT_STREQ(error.what(), "Maximum number of failures have occurred.");
  EXPECT_EQ(error.action_num, 1);
  EXPECT_EQ(ai.Requests().size(), 3u);
  const ordered_json info = ReadInfo(dir.path() / "steps", 1);
  EXPECT_EQ(info["generation_conversation"]["params"]["index"], 9999);
  EXPECT_TRUE(info["exec_result"].is_null());
  EXPECT_TRUE(
      std::filesystem::is_regular_file(dir.path() / "steps" / "1" / "action_screenshot.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "steps" / "2"));
}

// A fail answer ends the test with the answer and the action screenshot recorded, but exec_result
// is null and no page_data.json is written for action 1.
TEST(ExecutorTest, AFailAnswerEndsTheTestBeforeAnyAction) {
  FakeAiClient ai({ActionRule(1, Action("fail", ordered_json::object()))});
  TempDir dir;
  const ExecutionError error = ExpectExecError(
      ai, {.script = Script::FromJson({"Do the impossible"}, nullptr)}, dir.path(), 20);
  EXPECT_STREQ(error.what(), "LLM returned fail code when generating the next action.");
  EXPECT_EQ(error.step_num, 1);
  const ordered_json info = ReadInfo(dir.path() / "steps", 1);
  EXPECT_EQ(info["generation_conversation"]["action_name"], "fail");
  EXPECT_TRUE(info["exec_result"].is_null());
  EXPECT_TRUE(
      std::filesystem::is_regular_file(dir.path() / "steps" / "1" / "action_screenshot.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "steps" / "1" / "page_data.json"));
}

// An empty script succeeds both with and without a URL and never navigates or calls the agent. The
// steps folder is still created, with no folder 0.
TEST(ExecutorTest, NoStepsSucceedWithoutTouchingThePageAndABlankStepIsRefused) {
  FakeAiClient ai({});
  TempDir dir;
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    for (const std::optional<std::string>& url :
         {std::optional<std::string>(), std::optional<std::string>("http://127.0.0.1:9/x")}) {
      const TestResult result =
          co_await Execute(page, {.script = Script{}, .url = url},
                           {.out_dir = dir.path(), .max_actions = 20, .ai = ai.Context()});
      EXPECT_TRUE(result.success);
      EXPECT_EQ(result.reason, "All steps complete.");
      EXPECT_EQ(result.summary, "No steps provided.");
      EXPECT_EQ(page.Url(), "about:blank");
    }
  });
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "steps"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "steps" / "0"));
  EXPECT_TRUE(ai.Requests().empty());

  // A step of only whitespace is refused before any step starts, so the error has no step number.
  const ExecutionError blank =
      ExpectExecError(ai, {.script = Script::FromJson({"Look", " \t "}, nullptr)}, dir.path(), 20);
  EXPECT_STREQ(blank.what(), "Invalid steps provided; at least one is empty or None");
  EXPECT_FALSE(blank.step_num.has_value());
}

}  // namespace
}  // namespace vantrel
