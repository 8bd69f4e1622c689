#include "agent/action_history.h"

#include <map>

#include "support/json_write.h"

namespace vantrel {

bool IsPostActionScreenshotAction(const std::string& action_name) {
  return action_name == "input_text" || action_name == "send_keys";
}

std::string HistoryString(const std::string& action_name, const ordered_json& params,
                          const ActionResult& result, const DomNode* element) {
  std::map<std::string, std::string> sorted;
  if (params.is_object()) {
    for (const auto& [name, value] : params.items()) {
      sorted[name] = value.is_string() ? value.get<std::string>() : ToPromptJson(value);
    }
  }
  std::string text = action_name + "(";
  bool first = true;
  for (const auto& [name, value] : sorted) {
    if (!first) text += ", ";
    text += name + "=" + value;
    first = false;
  }
  text += ") -> " + result.status + ", \"" + result.reason.value_or("") + "\" -> [ELEMENT BEGIN]";
  if (element) text += ToStr(*element).value_or("");
  return text + "[ELEMENT END]";
}

}  // namespace vantrel
