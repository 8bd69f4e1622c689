/*
 * Runs the interaction script on one element and maps what happens to an interaction status.
 * InteractWithElement passes the element's locator, with empty optional fields as null, and the
 * action data in one call. A successful result, or an evaluation cut off by navigation or a closed
 * target, gives INTERACTION_OK; any other evaluation error gives INTERACTION_HARD_FAIL; a reported
 * failure category is mapped by InteractionStatusOf.
 */
#include "page/element_interaction.h"

#include "browser/driver/driver_error.h"
#include "page/page_script.h"

namespace vantrel {
namespace {

template <typename T>
json OptionalValue(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

json LocatorOf(const DomElementNode& node) {
  return {{"cross_origin_frame", OptionalValue(node.cross_origin_frame)},
          {"frame_chain", OptionalValue(node.frame_chain)},
          {"shadow_host_xpath", OptionalValue(node.shadow_host_xpath)},
          {"shadow_internal_path", OptionalValue(node.shadow_internal_path)},
          {"xpath_local", node.xpath_local}};
}

std::string TextOf(const json& result, const char* key) {
  auto found = result.find(key);
  // A missing or null field gives "", and a non-string is serialised.
  if (found == result.end() || found->is_null()) return "";
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

bool EvaluationEndedByNavigation(const std::exception& failure) {
  return driver::IsExecutionContextDestroyed(failure) || driver::IsTargetClosedError(failure);
}

std::string InteractionStatusOf(const std::string& category) {
  // Example: "stale_element" gives retry, "not_interactive" gives skip, and an empty or unknown
  // category gives hard_fail.
  if (category == "not_found" || category == "stale_frame" || category == "stale_element") {
    return INTERACTION_RETRY;
  }
  if (category == "not_interactive" || category == "unsupported_type") return INTERACTION_SKIP;
  return INTERACTION_HARD_FAIL;
}

Task<InteractionOutcome> InteractWithElement(PageSession& page, const DomElementNode& node,
                                             const ordered_json& action_data) {
  json result;
  std::optional<std::string> evaluate_error;
  try {
    const std::string& script = PageScript(INTERACTION_SCRIPT);
    result = co_await page.scripts_world().Call(
        script, json{{"node", LocatorOf(node)}, {"action_data", json(action_data)}});
  } catch (const std::exception& failure) {
    if (EvaluationEndedByNavigation(failure))
      co_return InteractionOutcome{INTERACTION_OK, std::nullopt};
    evaluate_error = failure.what();
  }
  if (evaluate_error) {
    co_return InteractionOutcome{INTERACTION_HARD_FAIL, "Evaluate failed: " + *evaluate_error};
  }
  if (result.is_object() && result.value("success", false) == true) {
    co_return InteractionOutcome{INTERACTION_OK, std::nullopt};
  }
  const std::string category = result.is_object() ? TextOf(result, "category") : "";
  // A non-object result has no category, so it maps to hard_fail with the result's JSON as the
  // message.
  const std::string message = result.is_object() ? TextOf(result, "message") : result.dump();
  co_return InteractionOutcome{InteractionStatusOf(category), message};
}

}  // namespace vantrel
