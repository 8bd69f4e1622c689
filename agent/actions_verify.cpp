// verify: asks the AI whether a statement holds on the page the action was
// chosen on, judged from the same prompt blocks and the viewport screenshot.
#include <iostream>
#include <optional>
#include <string>

#include "agent/action_params.h"
#include "agent/agent_prompts.h"
#include "agent/default_actions.h"
#include "ai/request.h"
#include "page/element_interaction.h"
#include "page/page_data.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// Only these three exact lowercase strings count; a non-string status or another spelling such as
// "Success" makes the whole answer invalid.
bool IsVerdict(const ordered_json& status) {
  return status.is_string() &&
         (status == "success" || status == "fail" || status == "indeterminate");
}

// A missing, null or empty reason becomes "No reason provided."; a non-string reason such as a
// number or an object is written as its prompt JSON.
std::string ReasonOf(const ordered_json& answer) {
  auto found = answer.find("reason");
  if (found == answer.end() || found->is_null()) return "No reason provided.";
  std::string reason = found->is_string() ? found->get<std::string>() : ToPromptJson(*found);
  return reason.empty() ? "No reason provided." : reason;
}

std::optional<std::string> ViewportScreenshot(const PageData& page_data) {
  return page_data.screenshot;
}

// Empty text returns a retry without calling the AI. A missing answer or a status that is not a
// verdict also returns a retry. "success" gives OK with the reason as its message, and both "fail"
// and "indeterminate" give a verify failure such as "Verification: fail - No Save button is
// shown".
Task<ActionResult> Verify(const ordered_json& params, const ActionContext& ctx) {
  const std::string& text = params["text"].get_ref<const std::string&>();
  if (text.empty()) co_return ActionResult{INTERACTION_RETRY, "No text provided for verification."};
  const std::string prompt = ActionVerifyPrompt(text, ctx.prompt_input);
  const std::optional<ordered_json> answer =
      co_await RequestObject(ctx.ai, prompt, ViewportScreenshot(ctx.page_data));
  // value() falls back to null when the status key is absent, and IsVerdict rejects null.
  if (!answer || !IsVerdict(answer->value("status", ordered_json()))) {
    std::cout << "WHAT??? : " << (answer ? ToPromptJson(*answer) : "null") << std::endl;
    co_return ActionResult{INTERACTION_RETRY, "Verify failed due to invalid response data."};
  }
  const std::string status = (*answer)["status"].get<std::string>();
  const std::string reason = ReasonOf(*answer);
  if (status == "success") co_return ActionResult{INTERACTION_OK, reason};
  co_return ActionResult{INTERACTION_VERIFY_FAIL, "Verification: " + status + " - " + reason};
}

}  // namespace

RegisteredAction VerifyAction() {
  return {"verify",
          "Takes a string to verify based on the current page state.  It will be passed to an LLM "
          "along with the "
          "current state.  The LLM will respond with verified, not_verified or indeterminate along "
          "with a reason "
          "for its answer.",
          Verify, VerifyParams()};
}

}  // namespace vantrel
