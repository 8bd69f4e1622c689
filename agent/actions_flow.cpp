// fail, noop and wait: actions that leave the page alone.
#include <algorithm>
#include <chrono>

#include "agent/action_params.h"
#include "agent/default_actions.h"
#include "page/element_interaction.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

constexpr std::chrono::duration<double> MIN_WAIT{0.5};
constexpr std::chrono::duration<double> MAX_WAIT{3.0};

Task<ActionResult> Fail(const ordered_json& params, const ActionContext&) {
  const std::string& text = params["text"].get_ref<const std::string&>();
  co_return ActionResult{INTERACTION_HARD_FAIL,
                         text.empty() ? std::nullopt : std::optional<std::string>(text)};
}

Task<ActionResult> Noop(const ordered_json&, const ActionContext&) {
  co_return ActionResult{INTERACTION_OK, "noop action taken."};
}

Task<ActionResult> Wait(const ordered_json& params, const ActionContext&) {
  const std::chrono::duration<double> wait = std::clamp(
      std::chrono::duration<double>(params["wait_time_secs"].get<double>()), MIN_WAIT, MAX_WAIT);
  co_await SleepFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait));
  co_return ActionResult{INTERACTION_OK, "Wait " + SecondsText(wait) + " seconds successful."};
}

}  // namespace

bool ActsOnPage(const std::string& action_name) {
  for (const RegisteredAction& action :
       {FailAction(), NoopAction(), VerifyAction(), WaitAction()}) {
    if (action.name == action_name) return false;
  }
  return true;
}

RegisteredAction FailAction() {
  return {"fail", "Marks a sequence of actions as failed relative to the overall goal.", Fail,
          FailParams()};
}

RegisteredAction NoopAction() {
  return {"noop", "Takes no actual action but progresses the actions for a step.", Noop,
          NoParams()};
}

RegisteredAction WaitAction() {
  return {
      "wait",
      "Pause execution for a specified number of seconds to allow the page to update or settle.  "
      "Time range is [0.5, 3.0] seconds.",
      Wait, WaitParams()};
}

}  // namespace vantrel
