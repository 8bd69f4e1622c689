// send_keys: presses a comma-separated list of keys with the page's keyboard.
#include <string>
#include <vector>

#include "agent/action_params.h"
#include "agent/default_actions.h"
#include "page/element_interaction.h"
#include "support/text.h"

namespace vantrel {

std::vector<std::string> KeysToPress(const std::string& keys) {
  std::vector<std::string> pieces;
  for (const std::string& piece : Split(keys, ',')) {
    std::string key = Trim(piece);
    if (!key.empty()) pieces.push_back(std::move(key));
  }
  return pieces;
}

namespace {

Task<ActionResult> SendKeys(const ordered_json& params, const ActionContext& ctx) {
  const std::string& keys = params["keys"].get_ref<const std::string&>();
  const std::vector<std::string> pieces = KeysToPress(keys);
  if (pieces.empty()) co_return ActionResult{INTERACTION_RETRY, "No keys provided as input."};
  for (const auto& key : pieces) {
    bool pressed = true;
    try {
      co_await ctx.page.page().KeyboardPress(key);
    } catch (const std::exception&) {
      pressed = false;
    }
    // The keys before it stay pressed; the controller reports this as a skip.
    if (!pressed)
      co_return ActionResult{INTERACTION_HARD_FAIL, "Failed to send key: \"" + key + "\""};
  }
  co_return ActionResult{INTERACTION_OK, "Sent keys: \"" + keys + "\""};
}

}  // namespace

RegisteredAction SendKeysAction() {
  return {"send_keys",
          "Sends keyboard keys to the page. Takes a string made of a comma-separated list of key "
          "names as "
          "accepted by Playwright's `keyboard.press`; the string is split on the commas and each "
          "key string is "
          "sent to `keyboard.press` in turn. Special keys such as `Backspace`, `Insert`, "
          "`PageDown`, `Delete` "
          "and `Enter` are supported, as are shortcuts such as `Control+o` and `Control+Shift+T`. "
          "Be aware of "
          "the differences between operating systems and their shortcuts (for example `Meta` in "
          "place of "
          "`Control` on macOS).",
          SendKeys, SendKeysParams()};
}

}  // namespace vantrel
