// Acts on a snapshot element in the live page: finds it again from its
// recorded locator (frame chain, shadow host, XPath) and clicks it or
// replaces its text, in one page evaluation without mouse or keyboard. The
// outcome is one of the interaction statuses shared by all agent actions.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "browser/page_session.h"
#include "page/dom_node.h"
#include "support/json.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* INTERACTION_OK = "ok";
inline constexpr const char* INTERACTION_RETRY = "retry";
inline constexpr const char* INTERACTION_SKIP = "skip";
inline constexpr const char* INTERACTION_HARD_FAIL = "hard_fail";
inline constexpr const char* INTERACTION_VERIFY_FAIL = "verify_fail";

struct InteractionOutcome {
  std::string status;                  // one of the INTERACTION_* values
  std::optional<std::string> message;  // none on success
};

// The status of an in-page failure category.
std::string InteractionStatusOf(const std::string& category);

// True when an evaluation failed because the page navigated away or closed
// meanwhile (an interaction that did its work).
bool EvaluationEndedByNavigation(const std::exception& failure);

// action_data: {"type": "click"} or {"type": "set_text", "value": text}.
// Never raises.
Task<InteractionOutcome> InteractWithElement(PageSession& page, const DomElementNode& node,
                                             const ordered_json& action_data);

}  // namespace vantrel
