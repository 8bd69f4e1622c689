// The actions the test agent may choose, one per AI answer: a registry of
// named actions with their descriptions and parameter models (which also
// describe themselves in the agent's system prompt), and the controller
// that validates a chosen action, runs it against the page and always
// answers with an interaction status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agent/agent_prompts.h"
#include "ai/ai_context.h"
#include "browser/page_session.h"
#include "page/dom_node.h"
#include "page/page_data.h"
#include "support/json.h"
#include "support/task.h"

namespace vantrel {

struct ActionResult {
  std::string status;                 // one of the INTERACTION_* statuses
  std::optional<std::string> reason;  // none: the result carries no reason

  // {"status": ..., "reason": ... or null}
  ordered_json ToJson() const;
};

// What one action works on, built by the executor for every action.
struct ActionContext {
  PageSession& page;
  const NodeMap& node_map;
  const PageData& page_data;
  ActionInput prompt_input;  // what the verify action asks the AI about
  AiContext ai;
};

// A parameter model: checks and normalises the AI's `params` object
// (numbers given as text become numbers, undeclared keys are dropped) and
// describes its fields as JSON Schema for the prompt.
struct ParamModel {
  std::function<ordered_json(const ordered_json& params)> validate;  // raises Error
  ordered_json prompt_format;  // one member per parameter, keys sorted
};

struct RegisteredAction {
  std::string name;
  std::string description;
  std::function<Task<ActionResult>(const ordered_json& params, const ActionContext& ctx)> function;
  ParamModel param_model;
};

class ActionRegistry {
 public:
  void Register(RegisteredAction action);
  // The action and its validated parameters. Raises Error
  // "Action <name> not found" or the validator's message.
  std::pair<const RegisteredAction*, ordered_json> ValidateAction(const std::string& action_name,
                                                                  const ordered_json& params) const;
  // The actions' names, descriptions and parameter formats, for the system
  // prompt, in registration order.
  std::string GetPromptDescription() const;
  const std::vector<RegisteredAction>& actions() const { return actions_; }

 private:
  std::vector<RegisteredAction> actions_;
};

class Controller {
 public:
  // Registers the twelve default actions.
  Controller();
  // Never raises: every failure is ("skip", "<name> failed: <error>"); only
  // the fail action can end with "hard_fail". params: none counts as {}.
  Task<ActionResult> Act(const std::string& action_name, const std::optional<ordered_json>& params,
                         const ActionContext& ctx) const;
  const ActionRegistry& registry() const { return registry_; }

 private:
  ActionRegistry registry_;
};

}  // namespace vantrel
