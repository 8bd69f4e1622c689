// The test agent's prompts: pure builders that turn the executor's state
// (snapshots, element lists, memory, actions taken, steps) into blocks of
// Markdown-like text, and the four prompts assembled from them (the next
// action, step completion, final validation, verification of a statement).
// None of them calls the AI or touches the browser.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "page/dom_node.h"
#include "page/page_data.h"

namespace vantrel {

// A step's own numbering, removed (each at most once, in this order) before
// the step is printed behind its new number: "12. ", "3: ", "7 " ...
inline constexpr const char* REGEX_STARTSWITH_NUM = R"(^\s*\d+[.:\-]?\s)";
// ... then "Step 2: ", "step3 - " in any letter case.
inline constexpr const char* REGEX_STARTSWITH_STEP = R"(^\s*[Ss][Tt][Ee][Pp]\s*\d+[.:\-]?\s)";

// The step text without its leading numbering (prompt text only; stored
// steps stay as they are).
std::string CleanStepNumber(const std::string& step);

// "### <DESC> PAGE DATA": url, scroll offsets and time of the snapshot, then
// the interactive element lines and the text / structural lines.
std::string PagePrompt(const std::string& description, const PageData& page_data,
                       const NodeMap& node_map);
std::string MemoryPrompt(const std::optional<std::string>& memory);
std::string ActionHistoryPrompt(const std::vector<std::string>& action_history);
std::string StepSummaryPrompt(const std::vector<std::string>& step_summaries);
std::string ScriptDefPrompt(const std::vector<std::string>& steps);
std::string TestDefPrompt(const std::vector<std::string>& steps,
                          const std::optional<std::string>& url,
                          const std::optional<std::string>& validation_conditions);
// Empty for an empty or absent custom prompt.
std::string CustomPrompt(const std::optional<std::string>& custom_prompt);
// The closing block of the action request: final review, JSON skeleton, then
// the global and the custom prompt blocks when given.
std::string ConclusionPrompt(const std::optional<std::string>& custom_prompt,
                             const std::optional<std::string>& global_prompt);
// The agent's fixed system text ending with the allowed actions.
std::string AgentSystemPrompt(const std::string& action_descriptions);

// The input of an action request and of a verification, as prompt blocks:
// the current page, the AI's memory, the actions taken and the test's
// script, with the number of the step under way.
struct ActionInput {
  std::string page;
  std::string memory;
  std::string history;
  std::string script;
  int step_num = 1;
};

// A page as the agent sees it: its capture and the map of its nodes.
struct PageView {
  const PageData& page_data;
  const NodeMap& node_map;
};

// What the step-completion question weighs: the page before the action and
// after it, the actions of the step and what the steps before it did.
struct StepCompletionInput {
  std::optional<std::string> memory;
  const std::string& script_block;
  int step_num;
  PageView previous;
  PageView current;
  const std::vector<std::string>& action_history;
  const std::vector<std::string>& step_summaries;
};

// The prompt that asks for the next action.
std::string ActionRequestPrompt(const std::string& system_message, const ActionInput& input,
                                const std::string& conclusion_block);
// Answer: {step_complete: bool, reason, step_summary}.
std::string StepCompletionPrompt(const StepCompletionInput& input);
// Answer: {goal_met: bool, reason, final_summary}.
std::string ValidationConditionPrompt(const std::optional<std::string>& memory,
                                      const std::string& test_def_block, PageView page,
                                      const std::vector<std::string>& step_summaries);
// Answer: {status: "success" | "fail" | "indeterminate", reason}.
std::string ActionVerifyPrompt(const std::string& statement, const ActionInput& input);

}  // namespace vantrel
