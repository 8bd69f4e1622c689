// scroll_down and scroll_up: by a pixel amount, or by one viewport height.
#include <cstdint>

#include "agent/action_params.h"
#include "agent/default_actions.h"
#include "page/element_interaction.h"

namespace vantrel {
namespace {

enum class Direction { kDown, kUp };

Task<ActionResult> Scroll(Direction direction, const ordered_json& params,
                          const ActionContext& ctx) {
  const ordered_json& amount = params["amount"];
  const char* sign = direction == Direction::kUp ? "-" : "";
  std::string distance = "window.innerHeight";
  std::string amount_text = "one page";
  if (!amount.is_null()) {
    const std::int64_t pixels = amount.get<std::int64_t>();
    // Parenthesised when negative, so that scrolling up by -n reads "-(-n)", not "--n".
    distance = pixels < 0 ? "(" + std::to_string(pixels) + ")" : std::to_string(pixels);
    amount_text = std::to_string(pixels) + " pixels";
  }
  co_await ctx.page.Evaluate("window.scrollBy(0, " + std::string(sign) + distance + ");");
  const char* word = direction == Direction::kUp ? "up" : "down";
  co_return ActionResult{INTERACTION_OK,
                         "Scrolled " + std::string(word) + " the page by " + amount_text};
}

Task<ActionResult> ScrollDown(const ordered_json& params, const ActionContext& ctx) {
  return Scroll(Direction::kDown, params, ctx);
}

Task<ActionResult> ScrollUp(const ordered_json& params, const ActionContext& ctx) {
  return Scroll(Direction::kUp, params, ctx);
}

}  // namespace

RegisteredAction ScrollDownAction() {
  return {"scroll_down",
          "Scroll the page down by the provided pixel amount; if no amount is specified, scroll "
          "down one page",
          ScrollDown, ScrollParams()};
}

RegisteredAction ScrollUpAction() {
  return {"scroll_up",
          "Scroll the page up by the provided pixel amount; if no amount is specified, scroll up "
          "one page",
          ScrollUp, ScrollParams()};
}

}  // namespace vantrel
