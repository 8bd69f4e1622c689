/*
 * Builds the test agent's prompt texts from lists of lines. Each block opens with an empty line, a
 * "---" rule and a "### " heading, and JoinLines turns the list into text. The page, memory,
 * history, step-summary, script and test-definition blocks are built on their own and then
 * concatenated, with fixed instruction texts, by the four top-level prompts. ActionRequestPrompt
 * and ActionVerifyPrompt take prebuilt blocks from an ActionInput. StepCompletionPrompt and
 * ValidationConditionPrompt render their page, history, memory and summary blocks themselves. Step
 * texts lose their own numbering and are renumbered from 1.
 */
#include "agent/agent_prompts.h"

#include <cmath>
#include <regex>

#include "support/json_write.h"

namespace vantrel {
namespace {

// Every block and prompt is a list of lines joined by single line breaks; a
// block opens with an empty line so that blocks joined the same way stay
// apart by one blank line.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines only: {"a", "b"} gives "a\nb", with no trailing break, and an empty
    // list gives an empty string.
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// For the heading "MEMORY" the joined block starts "\n---\n### MEMORY"; the leading empty line
// turns into the leading break.
std::vector<std::string> BlockStart(const std::string& heading) {
  return {"", "---", "### " + heading};
}

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

// A snapshot value as it stands: texts without quotes, whole numbers without
// the ".0" that scroll offsets measured as doubles would otherwise show.
std::string PlainValue(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // Integral doubles print as whole numbers: 1250.0 gives "1250", while 1250.5 falls through to
    // prompt JSON. The 1e15 bound keeps the cast within long long, and NaN and infinities fail
    // isfinite and also fall through.
    if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15) {
      return std::to_string(static_cast<long long>(number));
    }
  }
  return ToPromptJson(value);
}

std::string Uppercase(std::string text) {
  for (char& c : text) {
    // Only ASCII a–z change, so bytes of UTF-8 characters are left alone and the result does not
    // depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// "1. first", "2. second", ...
std::vector<std::string> NumberedLines(const std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  // Numbering starts at 1, and an empty list yields no lines.
  for (std::size_t i = 0; i < entries.size(); ++i)
    lines.push_back(std::to_string(i + 1) + ". " + entries[i]);
  return lines;
}

std::vector<std::string> StepLines(const std::vector<std::string>& steps) {
  std::vector<std::string> cleaned;
  // Each step loses its own numbering first, so a first step written "3. Click Save" is printed as
  // "1. Click Save".
  for (const auto& step : steps) cleaned.push_back(CleanStepNumber(step));
  std::vector<std::string> lines = {"Steps:"};
  Append(lines, NumberedLines(cleaned));
  return lines;
}

std::string RemoveLeading(const std::string& text, const std::regex& pattern) {
  std::smatch match;
  // match_continuous anchors at the start even where '^' would also match
  // after a line break inside the step.
  if (std::regex_search(text, match, pattern, std::regex_constants::match_continuous)) {
    // A match always starts at position 0 here, so its length is exactly the prefix to cut;
    // without a match the text comes back unchanged.
    return text.substr(static_cast<std::size_t>(match.length(0)));
  }
  return text;
}

// The text ends with the line that introduces the allowed actions, so AgentSystemPrompt can append
// the action descriptions directly behind it.
constexpr const char* SYSTEM_ROLE =
    R"(You are a browser automation agent. Your only job is to produce the next action, given the complete sequence of steps, the current state of the page, the data available, the actions already taken and the current step.
An action is one interaction with the browser: one click, one text entry into one field, one scroll, and so on. Your action is executed automatically and validated strictly elsewhere.

### PROCESS
- The steps are worked on one at a time, in order.
- After each executed action, a validation decides whether the current step is complete.
- A complete step leads to the next step, or ends the process successfully after the last one.
- An incomplete step gets another action from you.
- Reporting a failure ends the process as failed.
- Steps range from an explicit action ("Click the Save button") to a goal ("Log in"), but are usually as simple as possible.
- You do not need to validate anything yourself.

### CORE RULES
1. Strict stepwise execution: plan exactly one action per answer. Treat each step in isolation, never act for a future step, and never judge whether the step succeeded.
2. Exact value usage, in two modes:
   - When the step or the input data gives a value, use it exactly as given. Never alter or replace it.
   - When no value is given, choose a plausible value derived from the page (placeholder text, labels, common knowledge; for example a well-known film title for a film search box). It must be realistic and relevant to the field.
3. Strict input scope: touch only the field that the current action requires. Never fill several fields at once.
4. No invented actions or parameters: use only the actions listed below, and only element indexes from the interactive element list. An invalid index causes an execution error.
5. Special actions, only as a last resort:
   - `noop` when no action applies (the step is informational or already complete).
   - `fail` when an action is required but none can be generated safely.
6. Parameters: only some actions take an `index`; omit it for the others. Each action defines its own data. The `memory` field is optional, must be factual and relevant, and is passed on to your next answer as is.

### INPUT FORMAT
- The page data with its elements: interactive elements carry their index in square brackets, text and structural elements carry empty brackets.
- The memory: what you told yourself with your last action (may be empty).
- The action history of the current step.
- The script with the current step.
- The current screenshot, as an image.

### RESPONSE FORMAT (STRICT)
Answer with a JSON object only:
{"action_name": "<name of the action>", "params": {<the action's parameters>}, "reason": "<why this action is next and how it moves the current step forward>", "memory": "<anything useful for the next actions>"}

### EXAMPLES
Entering a user name that the step supplies:
{"action_name": "input_text", "params": {"index": 3, "text": "demo_user"}, "reason": "The step gives the user name demo_user; field 3 is the user name field.", "memory": "User name entered; password and login remain."}

Entering a plausible search term because the step gives none:
{"action_name": "input_text", "params": {"index": 5, "text": "The Godfather"}, "reason": "The step asks for a film search without a query; a well-known film title is a realistic value for search field 5.", "memory": ""}

Clicking the login button:
{"action_name": "click_element", "params": {"index": 32}, "reason": "The credentials are entered; button 32 submits the login form.", "memory": ""}

Waiting for the page:
{"action_name": "wait", "params": {"wait_time_secs": 1.25}, "reason": "The page still seems to be loading.", "memory": ""}

Failing because no safe action exists:
{"action_name": "fail", "params": {}, "reason": "The step requires a delete button, but the page has none.", "memory": ""}

Taking no action:
{"action_name": "noop", "params": {}, "reason": "The step is informational; nothing on the page needs to change.", "memory": ""}

### NEVER INVENT VALUES

### ALLOWED ACTIONS
Answer with one action per response, using only the following actions with their parameters:
)";

constexpr const char* STEP_COMPLETION_INPUTS = R"(### Input data
- Previous page data: the page before the last action.
- Current page data: the page after the last action.
- Action history: the actions taken in this step, the last one included.
- Step summary history: what each completed step accomplished.
- Memory: the agent's notes, as returned with the last action.
- Script data: the steps, with the current step.
- Previous screenshot (first image).
- Current screenshot (second image).)";

// The keys named here are the ones StepAnswer::IsValid requires, and a quoted "true" would fail
// its boolean check on step_complete.
constexpr const char* STEP_COMPLETION_OUTPUT = R"(### Output
Answer with this JSON object only, without code-block markers or other text:
{"step_complete": <true or false>, "reason": "<why the step is or is not complete>", "step_summary": "<what the step accomplished or attempted, one short factual sentence in the past tense>"}
`step_complete` is a JSON boolean (true or false), never a string.

Notes:
- Judge only whether the current step is complete, from the current page state and the test definition.
- Do not judge whether the action itself succeeded mechanically; the execution framework handles that.
- If more work is needed (further actions, errors shown on the page, a transition not yet finished), answer false.
- The summary is one factual sentence at most.)";

constexpr const char* VALIDATION_INPUTS = R"(### Input data
- Current page data: the final state of the page.
- Step summary history: what each step accomplished.
- Memory: the agent's notes.
- Script definition: the start URL and the steps.
- Validation condition: the condition that decides whether the goal is met.
- Current screenshot (image).)";

// The keys named here are the ones ValidationAnswer::IsValid requires, including a JSON boolean
// for goal_met.
constexpr const char* VALIDATION_OUTPUT = R"(### Output
Answer with this JSON object only, without code-block markers or other text:
{"goal_met": <true or false>, "reason": "<why the condition is or is not met>", "final_summary": "<what the test accomplished, one to two sentences in the past tense>"}
`goal_met` is a JSON boolean (true or false), never a string.

Notes:
- Judge only the overall goal: all steps have already completed.
- When no validation condition is given, judge from the step summaries and the page whether the goal of the script is met.
- The final summary covers the whole script, not only the last step.)";

constexpr const char* VERIFY_ROLE =
    "You are an expert software tester. You receive a statement that is expected to be true of the "
    "page "
    "below. Decide whether it is clearly met, clearly failed or indeterminate.";

// These three status words are the only ones the verify action accepts, and it compares them
// exactly, which is why the lower-case rule is stated.
constexpr const char* VERIFY_TAIL = R"(### STATUS DEFINITIONS
- "success": the statement is clearly met by the current page and context.
- "fail": the statement is clearly not met, or the page contradicts it.
- "indeterminate": the information is too little or too ambiguous to decide.

### OUTPUT
Answer with this JSON object only, without code-block markers or other text:
{"status": "<success, fail or indeterminate>", "reason": "<why, tied to evidence on the page>"}

### NOTES
- Use only the inputs given here; assume no hidden data, code or outside information.
- The reason is one to three factual sentences tied to evidence on the page.
- Write the status in lower case, exactly as listed above.)";

}  // namespace

std::string CleanStepNumber(const std::string& step) {
  // The patterns are compiled once, on the first call, and reused afterwards.
  static const std::regex number(REGEX_STARTSWITH_NUM);
  static const std::regex step_word(REGEX_STARTSWITH_STEP);
  // The number pattern runs first and the step pattern second, each once. "1. Step 2: Log in"
  // loses both prefixes, and "Step 2: Log in" loses "Step 2: ". "Step 2: 1. Log in" keeps "1. "
  // because the number pattern was tried before the step prefix was gone.
  return RemoveLeading(RemoveLeading(step, number), step_word);
}

std::string PagePrompt(const std::string& description, const PageData& page_data,
                       const NodeMap& node_map) {
  std::vector<std::string> interactive;
  std::vector<std::string> structural;
  for (const auto& [node_id, node] : node_map) {
    // Nodes for which ToStr gives nothing are left out. The lines keep the iteration order of the
    // node map.
    const std::optional<std::string> line = ToStr(*node);
    if (!line) continue;
    (line->rfind("[]", 0) == 0 ? structural : interactive).push_back(*line);
  }
  // "None" is written only when both lists are empty; if just one list has lines, the other
  // section stays empty under its heading.
  if (interactive.empty() && structural.empty()) {
    interactive = {"None"};
    structural = {"None"};
  }

  std::vector<std::string> lines = BlockStart(Uppercase(description) + " PAGE DATA");
  // The URL, both scroll offsets and the creation time must all hold a value when the prompt is
  // built, because value() is called on each of them without a fallback.
  Append(lines, {"**URL**: " + PlainValue(page_data.url.value()),
                 "**Pixels above**: " + PlainValue(page_data.pixels_above.value()),
                 "**Pixels below**: " + PlainValue(page_data.pixels_below.value()),
                 "**Current time**: " + PlainValue(page_data.create_time.value()), "",
                 "**Interactive Elements**"});
  Append(lines, interactive);
  Append(lines, {"", "**Text and Structural Elements**"});
  Append(lines, structural);
  return JoinLines(lines);
}

std::string MemoryPrompt(const std::optional<std::string>& memory) {
  std::vector<std::string> lines = BlockStart("MEMORY");
  Append(lines, {"Persistent facts and notes carried across steps.", "", "[Start Memory]"});
  // With absent or empty memory the start and end markers stand on consecutive lines, so the block
  // is still shown.
  if (memory && !memory->empty()) lines.push_back(*memory);
  lines.push_back("[End Memory]");
  return JoinLines(lines);
}

std::string ActionHistoryPrompt(const std::vector<std::string>& action_history) {
  std::vector<std::string> lines = BlockStart("ACTION HISTORY");
  Append(lines, {"A running summary of the actions taken for the current step.", ""});
  // An empty history prints "None"; otherwise the entries are numbered from 1.
  if (action_history.empty()) {
    lines.push_back("None");
  } else {
    Append(lines, NumberedLines(action_history));
  }
  return JoinLines(lines);
}

std::string StepSummaryPrompt(const std::vector<std::string>& step_summaries) {
  std::vector<std::string> lines = BlockStart("STEP SUMMARY HISTORY");
  Append(lines, {"A running summary of what each previous step accomplished.", ""});
  // Unlike the action history there is no "None" line here: with no summaries the block ends with
  // the blank line after its description.
  Append(lines, NumberedLines(step_summaries));
  return JoinLines(lines);
}

std::string ScriptDefPrompt(const std::vector<std::string>& steps) {
  std::vector<std::string> lines = BlockStart("SCRIPT DEFINITION");
  Append(lines, {"The sequence of steps to perform and any input parameters available.", ""});
  // With no steps the "Steps:" heading is left out as well.
  if (!steps.empty()) Append(lines, StepLines(steps));
  return JoinLines(lines);
}

std::string TestDefPrompt(const std::vector<std::string>& steps,
                          const std::optional<std::string>& url,
                          const std::optional<std::string>& validation_conditions) {
  std::vector<std::string> lines = BlockStart("TEST DEFINITION");
  // An absent URL or condition prints "None", and the steps heading is written even when there are
  // no steps.
  Append(lines, {"Start URL: " + url.value_or("None"),
                 "Validation Condition: " + validation_conditions.value_or("None"), ""});
  Append(lines, StepLines(steps));
  return JoinLines(lines);
}

std::string CustomPrompt(const std::optional<std::string>& custom_prompt) {
  // With nothing to add the empty string is returned, and ConclusionPrompt then leaves out the
  // whole custom block.
  if (!custom_prompt || custom_prompt->empty()) return {};
  return JoinLines(
      {"Use the following information to customise your thinking and feedback; it overrides "
       "anything mentioned above.",
       *custom_prompt});
}

std::string ConclusionPrompt(const std::optional<std::string>& custom_prompt,
                             const std::optional<std::string>& global_prompt) {
  std::vector<std::string> lines = BlockStart("FINAL REVIEW");
  Append(lines,
         {"1. Choose the next action only from the current state and the action history above.",
          "2. Update the `memory` field to reflect progress, retries and context.",
          "3. Answer with valid JSON only, without code-block markers or any other text."});
  Append(lines, BlockStart("JSON FORMAT"));
  // The skeleton has the three keys that ActionAnswer::IsValid requires, plus memory, which it
  // treats as optional.
  lines.push_back(R"({"action_name": "", "params": {}, "reason": "", "memory": ""})");
  // The global block comes before the custom block, so the custom text and its override sentence
  // are the last lines of the action request.
  if (global_prompt && !global_prompt->empty()) {
    Append(lines, BlockStart("GLOBAL PROMPT"));
    lines.push_back(*global_prompt);
  }
  const std::string custom = CustomPrompt(custom_prompt);
  if (!custom.empty()) {
    Append(lines, BlockStart("CUSTOM PROMPT"));
    lines.push_back(custom);
  }
  return JoinLines(lines);
}

std::string AgentSystemPrompt(const std::string& action_descriptions) {
  // The descriptions follow the fixed text with no separator; the break at the end of that text
  // separates them.
  return SYSTEM_ROLE + action_descriptions;
}

std::string ActionRequestPrompt(const std::string& system_message, const ActionInput& input,
                                const std::string& conclusion_block) {
  // Blocks built with BlockStart bring their own leading blank line, so the input blocks are
  // listed without separators. The step number and the conclusion block come last.
  return JoinLines({system_message, "", "------", "### INPUT", input.page, input.memory,
                    input.history, input.script, "",
                    "Current Step: " + std::to_string(input.step_num), conclusion_block});
}

std::string StepCompletionPrompt(const StepCompletionInput& input) {
  // Both snapshots are rendered here, the page before the action first and the page after it
  // second. The script block comes prebuilt.
  return JoinLines(
      {"You are a browser automation agent. Your only job is to decide whether the current step "
       "of the test is complete.",
       "", STEP_COMPLETION_INPUTS,
       PagePrompt("previous", input.previous.page_data, input.previous.node_map),
       PagePrompt("current", input.current.page_data, input.current.node_map),
       ActionHistoryPrompt(input.action_history), MemoryPrompt(input.memory),
       StepSummaryPrompt(input.step_summaries), input.script_block, "",
       "Current Step: " + std::to_string(input.step_num), "", STEP_COMPLETION_OUTPUT});
}

std::string ValidationConditionPrompt(const std::optional<std::string>& memory,
                                      const std::string& test_def_block, PageView page,
                                      const std::vector<std::string>& step_summaries) {
  // Only the current page is rendered, and the test-definition block is passed in whole.
  return JoinLines(
      {"You are a browser automation agent. Your only job is to decide whether the overall goal "
       "of the test has been met, judged by its validation condition.",
       "", VALIDATION_INPUTS, PagePrompt("current", page.page_data, page.node_map),
       StepSummaryPrompt(step_summaries), MemoryPrompt(memory), test_def_block, "",
       VALIDATION_OUTPUT});
}

std::string ActionVerifyPrompt(const std::string& statement, const ActionInput& input) {
  // Uses the same input blocks as the action request, but with the statement at the top and the
  // status rules at the end. No system message or conclusion block is included, so the list of
  // actions is not sent.
  return JoinLines({VERIFY_ROLE, "", "### VERIFICATION TO EVALUATE", statement, "", "### INPUT",
                    input.page, input.memory, input.history, input.script, "",
                    "Current Step: " + std::to_string(input.step_num), "", VERIFY_TAIL});
}

}  // namespace vantrel
