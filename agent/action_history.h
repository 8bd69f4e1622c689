// How the executor describes an action it has taken, in the action history
// of its prompts: name, parameters, outcome and the element it addressed.
#pragma once

#include <string>

#include "agent/action_runner.h"
#include "page/dom_node.h"
#include "support/json.h"

namespace vantrel {

// The actions whose screenshot is taken after the action, so that the typed
// text shows; all others are taken before, with the target highlighted.
bool IsPostActionScreenshotAction(const std::string& action_name);

// 'click_element(index=32) -> ok, "" -> [ELEMENT BEGIN]<line>[ELEMENT END]':
// parameters sorted by name (texts without quotes), the reason quoted, and
// the addressed element's line (empty without one).
std::string HistoryString(const std::string& action_name, const ordered_json& params,
                          const ActionResult& result, const DomNode* element);

}  // namespace vantrel
