#include "agent/action_runner.h"

#include <boost/asio/post.hpp>

#include "agent/default_actions.h"
#include "ai/ai_errors.h"
#include "page/element_interaction.h"
#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

constexpr const char* FAIL_ACTION = "fail";

// Lets the page's pending events run before the result is judged.
Task<void> YieldToLoop() {
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

}  // namespace

ordered_json ActionResult::ToJson() const {
  ordered_json result = ordered_json::object();
  result["status"] = status;
  result["reason"] = reason ? ordered_json(*reason) : ordered_json(nullptr);
  return result;
}

void ActionRegistry::Register(RegisteredAction action) {
  for (const auto& registered : actions_) {
    if (registered.name == action.name)
      throw Error("Action " + action.name + " is registered twice");
  }
  actions_.push_back(std::move(action));
}

std::pair<const RegisteredAction*, ordered_json> ActionRegistry::ValidateAction(
    const std::string& action_name, const ordered_json& params) const {
  for (const auto& action : actions_) {
    if (action.name == action_name) return {&action, action.param_model.validate(params)};
  }
  throw Error("Action " + action_name + " not found");
}

std::string ActionRegistry::GetPromptDescription() const {
  std::string text;
  for (const auto& action : actions_) {
    if (!text.empty()) text += '\n';
    text += "- **" + action.name + "**\n";
    text += "  - Description: " + action.description + "\n";
    text += "  - JSON Output Format: " + ToPromptJson(action.param_model.prompt_format, true);
  }
  return text;
}

Controller::Controller() {
  for (auto make : {FailAction, NoopAction, VerifyAction, WaitAction, GoToUrlAction, GoBackAction,
                    GoForwardAction, ScrollDownAction, ScrollUpAction, ClickElementAction,
                    InputTextAction, SendKeysAction}) {
    registry_.Register(make());
  }
}

Task<ActionResult> Controller::Act(const std::string& action_name,
                                   const std::optional<ordered_json>& params,
                                   const ActionContext& ctx) const {
  std::optional<std::string> failure;
  ActionResult result;
  try {
    // An answer without params, or with null params, means no parameters.
    const ordered_json given = params && !params->is_null() ? *params : ordered_json::object();
    auto [action, validated] = registry_.ValidateAction(action_name, given);
    result = co_await action->function(validated, ctx);
    co_await YieldToLoop();
    if (action_name != FAIL_ACTION && result.status == INTERACTION_HARD_FAIL)
      result.status = INTERACTION_SKIP;
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the test run, it is no failed action
  } catch (const std::exception& error) {
    failure = error.what();
  } catch (...) {
    failure = "unknown error";
  }
  if (failure) co_return ActionResult{INTERACTION_SKIP, action_name + " failed: " + *failure};
  co_return result;
}

}  // namespace vantrel
