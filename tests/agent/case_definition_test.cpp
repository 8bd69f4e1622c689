// The executor's records without a browser: step expansion, type checks,
// the results of failures, the action history line and the action folder.
#include "agent/case_definition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "agent/action_history.h"
#include "agent/action_record.h"
#include "support/json_write.h"
#include "tests/support/page_records.h"
#include "tests/support/recording_log.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

struct ExpansionCase {
  const char* name;
  ordered_json parameters;
  std::string step;
  std::string expected;
};

// Each row passes one step and a parameter list to Script::FromJson and compares the expansion.
// Per the table, `${name}` and a bare `$name` are replaced, and `$$` becomes `$` only when
// parameters are given. Anything that is not a valid listed name stays as written. For example,
// "$user-name" with user = ann gives "ann-name", because the bare name stops at the hyphen.
// "${user-name}" stays whole because "user-name" is not a valid name, even though it is in the
// list.
TEST(ScriptTest, ExpandsLenientDollarTemplates) {
  // A one-entry parameter list; the extra "reason" key has no effect on expansion.
  const ordered_json user = {{{"name", "user"}, {"value", "ann"}, {"reason", "any user"}}};
  const std::vector<ExpansionCase> cases = {
      {"named and braced", user, "Log in as ${user} with $pass", "Log in as ann with $pass"},
      {"bare name", user, "Hello $user!", "Hello ann!"},
      {"no parameters keep $$", nullptr, "Pay $$5", "Pay $$5"},
      {"with parameters $$ is $", user, "Pay $$5", "Pay $5"},
      {"lone and trailing dollars", user, "$ 5 and $", "$ 5 and $"},
      {"a longer name is another name", user, "$username", "$username"},
      {"an invalid name never replaces",
       {{{"name", "user-name"}, {"value", "x"}}, {{"name", "user"}, {"value", "ann"}}},
       "${user-name} / $user-name",
       "${user-name} / ann-name"},
      {"empty names and null values are ignored",
       {{{"name", ""}, {"value", "x"}}, {{"name", "user"}, {"value", nullptr}}},
       "$user $$",
       "$user $$"},
      {"later entries win",
       {{{"name", "n"}, {"value", "1"}}, {{"name", "n"}, {"value", "2"}}},
       "${n}",
       "2"},
      {"other values in their text form",
       {{{"name", "n"}, {"value", 42}}, {{"name", "b"}, {"value", true}}},
       "$n items, ${b}",
       "42 items, true"},
      {"unclosed brace stays", user, "${user", "${user"},
  };
  // Each case builds its own Script, so no expansion state carries from one row to the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Script script = Script::FromJson({c.step}, c.parameters);
    // ExpandedSteps returns a new list holding one expanded string per stored step.
    EXPECT_EQ(script.ExpandedSteps(), std::vector<std::string>{c.expected});
    EXPECT_EQ(script.steps, std::vector<std::string>{c.step});  // the stored step stays as written
  }
}

// FromJson throws Error unless the steps are a JSON array of strings and the parameters are null
// or an array of objects.
TEST(ScriptTest, RefusesStepsAndParametersOfTheWrongType) {
  EXPECT_THROW(Script::FromJson("one step", nullptr), Error);
  // A number among the steps makes the whole list invalid.
  EXPECT_THROW(Script::FromJson({"a", 5}, nullptr), Error);
  EXPECT_THROW(Script::FromJson({"a"}, {{"name", "x"}}), Error);  // an object, not a list
  // A list entry that is a string rather than a {name, value} object is refused.
  EXPECT_THROW(Script::FromJson({"a"}, {"x"}), Error);
  // Empty arrays for both steps and parameters are accepted.
  EXPECT_NO_THROW(Script::FromJson(ordered_json::array(), ordered_json::array()));
}

// ToJson writes success, reason and summary in that order, and adds an "error" key only when the
// result carries one. FailedResult builds the summary from the error's step type and step number.
// An ExecutionError's message becomes the reason unchanged.
TEST(TestResultTest, WritesItsKeysInOrderAndMapsExecErrors) {
  const TestResult result{.success = false, .reason = "r", .summary = "s"};
  EXPECT_EQ(ToPromptJson(ToJson(result)), R"({"success": false, "reason": "r", "summary": "s"})");

  const TestResult failed =
      FailedResult(ExecutionError(4, "setup", 7, "Exceeded max number of actions."));
  EXPECT_FALSE(failed.success);
  EXPECT_EQ(failed.reason, "Exceeded max number of actions.");
  EXPECT_EQ(failed.summary, "Setup script failed to execute -> step: 4");
  // With no step number the summary reads "None", and a missing step type still gives the "Setup
  // script" wording.
  EXPECT_EQ(FailedResult(ExecutionError(std::nullopt, std::nullopt, std::nullopt, "x")).summary,
            "Setup script failed to execute -> step: None");
  // A plain execution failure leaves error unset, so the result is an ordinary failed verdict.
  EXPECT_FALSE(failed.error);

  // A step of the test itself is named so; a test the AI left without an
  // answer is an error, no verdict on the site.
  const TestResult unanswered =
      FailedResult(AiUnavailableError(2, "test", 3, "the AI service gave no answer"));
  EXPECT_EQ(unanswered.summary, "Test failed to execute -> step: 2");
  // AiUnavailableError wraps its message as "The test could not run: <message>." and sets the
  // error that ToJson writes as "ai_unavailable".
  EXPECT_EQ(unanswered.reason, "The test could not run: the AI service gave no answer.");
  EXPECT_EQ(
      ToPromptJson(ToJson(unanswered)),
      R"({"success": false, "reason": "The test could not run: the AI service gave no )"
      R"(answer.", "summary": "Test failed to execute -> step: 2", "error": "ai_unavailable"})");
}

// HistoryString builds "name(key=value, ...) -> status, \"reason\" -> [ELEMENT
// BEGIN]<element>[ELEMENT END]". Here index is written before text even though it was given
// second. The string "7" prints bare, just like the number 32, and 1.25 keeps its decimals. A null
// reason prints as "" and a null element leaves the markers empty.
TEST(ActionHistoryTest, DescribesTheActionItsOutcomeAndElement) {
  // Node 32 is a visible, interactive button whose only child, 33, is a text node. GetMapping
  // turns the string keys into the integer indexes of the NodeMap.
  const ordered_json page_data = {
      {"dom_content",
       {{"map",
         {{"32",
           {{"tagName", "button"},
            {"attributes", {{"type", "submit"}}},
            {"xpath_local", "/html/body/button"},
            {"is_really_visible", true},
            {"is_interactive", true},
            {"is_in_viewport", true},
            {"children", {"33"}}}},
          {"33",
           {{"tagName", "#text"}, {"direct_text", "Sign in"}, {"is_really_visible", true}}}}}}}};
  const NodeMap nodes = GetMapping(testing::PageDataOf(page_data));
  const DomNode* button = nodes.at(32).get();
  // The expected history line embeds ToStr of the button, so that text must exist before it is
  // used below.
  ASSERT_TRUE(ToStr(*button).has_value());

  EXPECT_EQ(
      HistoryString("click_element", {{"index", 32}}, {"ok", std::nullopt}, button),
      "click_element(index=32) -> ok, \"\" -> [ELEMENT BEGIN]" + *ToStr(*button) + "[ELEMENT END]");
  EXPECT_EQ(
      HistoryString("input_text", {{"text", "ann"}, {"index", "7"}}, {"retry", "Index 7 - gone"},
                    nullptr),
      "input_text(index=7, text=ann) -> retry, \"Index 7 - gone\" -> [ELEMENT BEGIN][ELEMENT END]");
  EXPECT_EQ(HistoryString("wait", {{"wait_time_secs", 1.25}},
                          {"ok", "Wait 1.25 seconds successful."}, nullptr),
            "wait(wait_time_secs=1.25) -> ok, \"Wait 1.25 seconds successful.\" -> [ELEMENT "
            "BEGIN][ELEMENT END]");
  // Only actions that type into the page get a screenshot after the action; a click does not.
  EXPECT_TRUE(IsPostActionScreenshotAction("input_text"));
  EXPECT_TRUE(IsPostActionScreenshotAction("send_keys"));
  EXPECT_FALSE(IsPostActionScreenshotAction("click_element"));
}

// Save writes each record file separately. A failed write is logged and makes Save return false,
// but does not stop the other files. Files go under a folder named after action_num, which is 5
// here.
TEST(ActionRecordTest, SavesEachFileOnItsOwnAndReportsWhatFailed) {
  testing::TempDir dir;
  AgentActionRecord record;
  record.action_convo = {{"action_name", "noop"}};
  record.action_result = ActionResult{"ok", "noop action taken."};
  // Text that is not valid base64 makes the screenshot write fail.
  record.action_screenshot = "not base64!";
  testing::RecordingLog log;
  EXPECT_FALSE(record.Save(
      dir.path(), {.step_num = 2, .action_num = 5, .step_text = "Look", .step_type = "test"}, log));
  // Exactly one error is logged, for the screenshot; the info file is still written.
  EXPECT_EQ(log.errors.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "5" / ACTION_SCREENSHOT_FILE));

  // The info file holds the conversation and result, null for memory and the step-done
  // conversation left unset, then the four fields of the second argument in order.
  const ordered_json info = ReadJsonFile(dir.path() / "5" / ACTION_INFO_FILE);
  EXPECT_EQ(
      ToPromptJson(info),
      R"({"generation_conversation": {"action_name": "noop"}, )"
      R"("exec_result": {"status": "ok", "reason": "noop action taken."}, "ai_memory": null, )"
      R"("step_done_conversation": null, "step_num": 2, "action_num": 5, "step_text": "Look", )"
      R"("step_type": "test"})");

  // A folder that cannot be made fails every write, each reported.
  std::ofstream(dir.path() / "blocker") << "a file";
  // "blocker" is a regular file, so the action folder beneath it cannot be created.
  testing::RecordingLog blocked;
  // Without a screenshot only the info file is attempted, so one logged error is expected.
  record.action_screenshot.reset();
  EXPECT_FALSE(record.Save(
      dir.path() / "blocker",
      {.step_num = 1, .action_num = 1, .step_text = "Look", .step_type = "test"}, blocked));
  EXPECT_EQ(blocked.errors.size(), 1u);
}

}  // namespace
}  // namespace vantrel
