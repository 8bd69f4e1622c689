/*
 * Builds the text sent to the AI to turn a setup description into a JSON setup script: a role, the
 * description, rules, worked examples and the output shape, then any extra instructions. The rules
 * ask for "${name}" placeholders, the form the replay recording's reference functions use, and for
 * both lists IsValidSetupScript requires.
 */
#include "agent/setup_script.h"

namespace vantrel {
namespace {

constexpr const char* ROLE =
    R"(You are a software testing engineer who converts test cases from one format to another. Convert the description below into a JSON test script. An AI testing agent will execute the script step by step, acting on the page until the intent of each step is met. Data that a step needs may be embedded in the step itself.
)";

// This and each later raw string starts with a newline, so every heading begins on its own line
// after the section before it.
constexpr const char* RULES = R"(
### Rules
- Write the steps as a clear, minimal sequence in plain imperative form, one action per step.
- Embed a value that is used in one step only directly in that step.
- Put a value that is used in more than one step into "expected_test_input_parameters" and refer to it with a dollar placeholder of the form '${variable_name}'; it is filled in later by dollar-template substitution. Do not quote a placeholder unless the value itself needs quotes.
- Answer with the JSON object only: no comments, no Markdown, no other text outside it.
- Do not invent details. Keep vague descriptions general (for example "Enter a user name" without naming one): the executor supplies or infers the values at run time.
- Turn vague instructions (log in, submit the form, search for something) into clear, goal-oriented steps that name no UI actions, element names or fields.
- Keep the steps sequential, without conditions or loops.
- Always include "steps" (an array) and "expected_test_input_parameters" (an array, possibly empty).
- Never leave out the final action that completes a flow (clicking a button, submitting, pressing Enter).
- Prefer atomic steps, but always represent the user action (submission, login, search) explicitly.
- Preserve the validation and verification information of the description: a validation that belongs to a preceding action becomes its own verification step directly after that action, each validation a separate step; leave out a validation that cannot be linked to an action.
)";

// Every example has both keys, even with an empty parameter list, to match the rule that both are
// always present.
constexpr const char* EXAMPLES = R"(
### Example Outputs
Log in with test credentials before the main test:
{"steps": ["Navigate to the login page", "Enter ${username} as the user name", "Enter ${password} as the password", "Click the login button"], "expected_test_input_parameters": [{"name": "username", "value": "test_user", "reason": "User name of the test account"}, {"name": "password", "value": "test_password", "reason": "Password of the test account"}]}

Navigate to the home page:
{"steps": ["Navigate to the home page"], "expected_test_input_parameters": []}

Enter a text, send Enter, wait briefly, verify a result and click it:
{"steps": ["Enter ${text} in the search field", "Press Enter", "Wait briefly for the results", "Verify that a result containing ${value} is shown", "Click the result containing ${value}"], "expected_test_input_parameters": [{"name": "text", "value": "wireless headphones", "reason": "Text to search for"}, {"name": "value", "value": "headphones", "reason": "Text the expected result contains"}]}
)";

// Shows the object shape the answer must take, with each parameter carrying a name, a value and a
// reason.
constexpr const char* OUTPUT = R"(
### Output
{"steps": [], "expected_test_input_parameters": [{"name": "", "value": "", "reason": ""}]}
)";

}  // namespace

std::string SetupScriptPrompt(const std::string& description,
                              const std::optional<std::string>& custom_prompt,
                              const std::optional<std::string>& global_prompt) {
  std::string prompt = ROLE;
  // The description goes before the rules, under its own heading.
  prompt += "\n### Description\n" + description + "\n";
  prompt += RULES;
  prompt += EXAMPLES;
  prompt += OUTPUT;
  // The heading is added only when at least one extra prompt is given; the global prompt comes
  // before the custom one.
  if (global_prompt || custom_prompt) {
    prompt += "\n### Extra Information\n";
    if (global_prompt) prompt += *global_prompt + "\n";
    if (custom_prompt) prompt += *custom_prompt + "\n";
  }
  return prompt;
}

}  // namespace vantrel
