// click_element and input_text: act on an element of the snapshot, found by
// the id the agent read in its element list.
#include <cstdint>
#include <limits>

#include "agent/action_params.h"
#include "agent/default_actions.h"
#include "page/element_interaction.h"
#include "support/errors.h"

namespace vantrel {
namespace {

std::string IndexText(std::int64_t index) { return "Index " + std::to_string(index); }

const DomNode* TrackedNode(const NodeMap& node_map, std::int64_t index) {
  if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max())
    return nullptr;
  auto found = node_map.find(static_cast<int>(index));
  return found == node_map.end() ? nullptr : found->second.get();
}

ActionResult Untracked(std::int64_t index) {
  return {INTERACTION_RETRY,
          IndexText(index) +
              " - DOM has changed and element is no longer being tracked, please retry."};
}

// Text nodes carry no locator; the agent never sees an id for them.
const DomElementNode& ElementOf(const DomNode& node, std::int64_t index) {
  const auto* element = dynamic_cast<const DomElementNode*>(&node);
  if (element == nullptr) throw Error(IndexText(index) + " is a text node, not an element");
  return *element;
}

ActionResult ResultOf(InteractionOutcome outcome) {
  return {std::move(outcome.status), std::move(outcome.message)};
}

Task<ActionResult> ClickElement(const ordered_json& params, const ActionContext& ctx) {
  const std::int64_t index = params["index"].get<std::int64_t>();
  const DomNode* node = TrackedNode(ctx.node_map, index);
  if (node == nullptr) co_return Untracked(index);
  if (IsFileUploader(*node)) {
    co_return ActionResult{INTERACTION_SKIP,
                           IndexText(index) +
                               " - has an element which opens file upload dialog. Currently "
                               "this is not allowed ... skipping."};
  }
  co_return ResultOf(
      co_await InteractWithElement(ctx.page, ElementOf(*node, index), {{"type", "click"}}));
}

Task<ActionResult> InputText(const ordered_json& params, const ActionContext& ctx) {
  const std::string& text = params["text"].get_ref<const std::string&>();
  if (text.empty()) co_return ActionResult{INTERACTION_RETRY, "No input provided for text entry."};
  const std::int64_t index = params["index"].get<std::int64_t>();
  const DomNode* node = TrackedNode(ctx.node_map, index);
  if (node == nullptr) co_return Untracked(index);
  const ordered_json action_data = {{"type", "set_text"}, {"value", text}};
  co_return ResultOf(co_await InteractWithElement(ctx.page, ElementOf(*node, index), action_data));
}

}  // namespace

RegisteredAction ClickElementAction() {
  return {"click_element", "Clicks the element specified by the provided id.", ClickElement,
          ClickElementParams()};
}

RegisteredAction InputTextAction() {
  return {"input_text", "Input text into a text input element specified by the provided id.",
          InputText, InputTextParams()};
}

}  // namespace vantrel
