/*
 * Implements the reads and checks of the three answer views. Each IsValid confirms that the
 * required keys exist, plus the type of params, step_complete or goal_met. Most readers use at()
 * and so assume a valid answer. StepComplete, StepSummary and Memory tolerate a missing key, and
 * Index tolerates a missing index but still needs params.
 */
#include "agent/agent_answer.h"

#include <initializer_list>

#include "support/json_write.h"

namespace vantrel {
namespace {

// Non-objects fail first, so contains() is only asked of objects; an object with every listed key
// passes whatever the values are.
bool HasKeys(const ordered_json& answer, std::initializer_list<const char*> keys) {
  if (!answer.is_object()) return false;
  for (const char* key : keys) {
    if (!answer.contains(key)) return false;
  }
  return true;
}

}  // namespace

bool ActionAnswer::IsValid() const {
  return HasKeys(answer_, {"action_name", "params", "reason"}) && answer_["params"].is_object();
}

// PromptText turns a non-string name into its JSON text instead of throwing, so a numeric
// action_name still yields a name.
std::string ActionAnswer::ActionName() const { return PromptText(answer_.at("action_name")); }

const ordered_json* ActionAnswer::Index() const {
  const ordered_json& params = Params();
  const auto found = params.find("index");
  return found == params.end() ? nullptr : &*found;
}

ordered_json ActionAnswer::Memory() const {
  return answer_.contains("memory") ? answer_["memory"] : ordered_json(nullptr);
}

bool StepAnswer::IsValid() const {
  return HasKeys(answer_, {"reason", "step_complete", "step_summary"}) &&
         answer_["step_complete"].is_boolean();
}

// Checks the object and the type itself, so it can run on an answer that failed IsValid; a string
// "true" counts as false.
bool StepAnswer::StepComplete() const {
  if (!answer_.is_object()) return false;
  const auto complete = answer_.find("step_complete");
  return complete != answer_.end() && complete->is_boolean() && complete->get<bool>();
}

std::string StepAnswer::StepSummary() const {
  return PromptText(answer_.value("step_summary", ordered_json("")));
}

// A skipped step is recorded as complete so that the run moves on to the next step.
ordered_json StepAnswer::Skipped(const std::string& reason, const std::string& summary) {
  return {{"step_complete", true}, {"reason", reason}, {"step_summary", summary}};
}

bool ValidationAnswer::IsValid() const {
  return HasKeys(answer_, {"final_summary", "goal_met", "reason"}) &&
         answer_["goal_met"].is_boolean();
}

std::string ValidationAnswer::Reason() const { return PromptText(answer_.at("reason")); }

std::string ValidationAnswer::FinalSummary() const {
  return PromptText(answer_.at("final_summary"));
}

}  // namespace vantrel
