// The controller's registry: the actions in order, their prompt text and
// the validation of a chosen action.
#include "agent/action_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

TEST(ControllerTest, PromptDescriptionListsTheTwelveActionsInOrder) {
  const Controller controller;
  const std::string expected =
      "- **fail**\n"
      "  - Description: Marks a sequence of actions as failed relative to the overall goal.\n"
      "  - JSON Output Format: {\"text\": {\"default\": \"\", \"type\": \"string\"}}\n"
      "- **noop**\n"
      "  - Description: Takes no actual action but progresses the actions for a step.\n"
      "  - JSON Output Format: {}\n"
      "- **verify**\n"
      "  - Description: Takes a string to verify based on the current page state.  It will be "
      "passed to an LLM "
      "along with the current state.  The LLM will respond with verified, not_verified or "
      "indeterminate along "
      "with a reason for its answer.\n"
      "  - JSON Output Format: {\"text\": {\"type\": \"string\"}}\n"
      "- **wait**\n"
      "  - Description: Pause execution for a specified number of seconds to allow the page to "
      "update or "
      "settle.  Time range is [0.5, 3.0] seconds.\n"
      "  - JSON Output Format: {\"wait_time_secs\": {\"type\": \"number\"}}\n"
      "- **go_to_url**\n"
      "  - Description: The page will navigate to the provided URL.\n"
      "  - JSON Output Format: {\"url\": {\"type\": \"string\"}}\n"
      "- **go_back**\n"
      "  - Description: Tell the page to navigate back using the browsers \"go back\" "
      "functionality.\n"
      "  - JSON Output Format: {}\n"
      "- **go_forward**\n"
      "  - Description: Tell the page to navigate forward using the browsers \"go forward\" "
      "functionality.\n"
      "  - JSON Output Format: {}\n"
      "- **scroll_down**\n"
      "  - Description: Scroll the page down by the provided pixel amount; if no amount is "
      "specified, scroll "
      "down one page\n"
      "  - JSON Output Format: {\"amount\": {\"anyOf\": [{\"type\": \"integer\"}, {\"type\": "
      "\"null\"}], "
      "\"default\": null}}\n"
      "- **scroll_up**\n"
      "  - Description: Scroll the page up by the provided pixel amount; if no amount is "
      "specified, scroll up "
      "one page\n"
      "  - JSON Output Format: {\"amount\": {\"anyOf\": [{\"type\": \"integer\"}, {\"type\": "
      "\"null\"}], "
      "\"default\": null}}\n"
      "- **click_element**\n"
      "  - Description: Clicks the element specified by the provided id.\n"
      "  - JSON Output Format: {\"index\": {\"type\": \"integer\"}}\n"
      "- **input_text**\n"
      "  - Description: Input text into a text input element specified by the provided id.\n"
      "  - JSON Output Format: {\"index\": {\"type\": \"integer\"}, \"text\": {\"type\": "
      "\"string\"}}\n"
      "- **send_keys**\n"
      "  - Description: Sends keyboard keys to the page. Takes a string made of a comma-separated "
      "list of key "
      "names as accepted by Playwright's `keyboard.press`; the string is split on the commas and "
      "each key string "
      "is sent to `keyboard.press` in turn. Special keys such as `Backspace`, `Insert`, "
      "`PageDown`, `Delete` and "
      "`Enter` are supported, as are shortcuts such as `Control+o` and `Control+Shift+T`. Be aware "
      "of the "
      "differences between operating systems and their shortcuts (for example `Meta` in place of "
      "`Control` on "
      "macOS).\n"
      "  - JSON Output Format: {\"keys\": {\"type\": \"string\"}}";
  EXPECT_EQ(controller.registry().GetPromptDescription(), expected);
}

TEST(ControllerTest, ValidateActionFindsTheActionAndChecksItsParameters) {
  const Controller controller;
  const ActionRegistry& registry = controller.registry();

  auto [click, params] =
      registry.ValidateAction("click_element", {{"index", "7"}, {"extra", true}});
  EXPECT_EQ(click->name, "click_element");
  EXPECT_EQ(ToPromptJson(params), R"({"index": 7})");

  for (const char* name : {"noop", "go_back", "go_forward"}) {
    auto [action, none] = registry.ValidateAction(name, {{"url", "x"}, {"index", 1}});
    EXPECT_EQ(action->name, name);
    EXPECT_EQ(none, ordered_json::object()) << name;
  }

  try {
    registry.ValidateAction("teleport", ordered_json::object());
    FAIL() << "an unregistered action validated";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "Action teleport not found");
  }
  EXPECT_THROW(registry.ValidateAction("click_element", {{"index", 7.5}}), Error);
}

TEST(ControllerTest, RegistryRefusesASecondActionOfTheSameName) {
  ActionRegistry registry;
  registry.Register({"noop", "first", nullptr, {}});
  EXPECT_THROW(registry.Register({"noop", "second", nullptr, {}}), Error);
  ASSERT_EQ(registry.actions().size(), 1u);
  EXPECT_EQ(registry.actions()[0].description, "first");
}

TEST(ControllerTest, ActionResultJsonKeepsANoneReasonAsNull) {
  EXPECT_EQ(ToPromptJson(ActionResult{"ok", std::nullopt}.ToJson()),
            R"({"status": "ok", "reason": null})");
  EXPECT_EQ(ToPromptJson(ActionResult{"retry", "again"}.ToJson()),
            R"({"status": "retry", "reason": "again"})");
}

}  // namespace
}  // namespace vantrel
