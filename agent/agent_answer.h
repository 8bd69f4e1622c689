// Typed views of the test agent's three answers (the next action, step
// completion, final validation). The answers stay the JSON the AI sent and
// are stored whole in the action records; code that reads a field goes
// through these views, so each key is spelled here only. A view borrows
// its answer.
#pragma once

#include <string>

#include "support/json.h"

namespace vantrel {

// {action_name, params: {...}, reason, memory?}
class ActionAnswer {
 public:
  explicit ActionAnswer(const ordered_json& answer) : answer_(answer) {}
  // action_name, reason and an object of params are there.
  bool IsValid() const;
  // The name as text (another value as its JSON).
  std::string ActionName() const;
  const ordered_json& Params() const { return answer_.at("params"); }
  // The element index among the params, or null.
  const ordered_json* Index() const;
  // The agent's memory, null when absent.
  ordered_json Memory() const;

 private:
  const ordered_json& answer_;
};

// {step_complete: bool, reason, step_summary}
class StepAnswer {
 public:
  explicit StepAnswer(const ordered_json& answer) : answer_(answer) {}
  bool IsValid() const;
  // False for an invalid answer.
  bool StepComplete() const;
  // The summary as text; empty when absent.
  std::string StepSummary() const;
  // An answer recording a skipped optional step as complete.
  static ordered_json Skipped(const std::string& reason, const std::string& summary);

 private:
  const ordered_json& answer_;
};

// {goal_met: bool, reason, final_summary}
class ValidationAnswer {
 public:
  explicit ValidationAnswer(const ordered_json& answer) : answer_(answer) {}
  bool IsValid() const;
  bool GoalMet() const { return answer_.at("goal_met").get<bool>(); }
  std::string Reason() const;
  std::string FinalSummary() const;

 private:
  const ordered_json& answer_;
};

}  // namespace vantrel
