/*
 * Builds the text of the two generation prompts. WebsiteClassificationPrompt is a fixed request
 * for a two-key JSON object. TestGenerationPrompt opens with a sentence filled from the
 * SuiteRequest, then appends fixed blocks in this order: test types, coverage, answer format,
 * excluded topics and step rules. Both prompts end with ManagerBlock, so the manager's message
 * comes after all the instructions it claims to override.
 */
#include "authoring/generation_prompts.h"

#include <algorithm>
#include <cctype>

namespace vantrel {
namespace {

std::string ManagerBlock(const std::optional<std::string>& manager_prompt) {
  // An absent or empty manager prompt adds nothing, and the prompt ends at its fixed text.
  if (!manager_prompt || manager_prompt->empty()) return "";
  return "\n\nIMPORTANT MESSAGE FROM YOUR MANAGER:\n" + *manager_prompt +
         "\nFollow this message from your manager; it overrides any instruction above that "
         "conflicts with it.\n";
}

// Lowers byte by byte through unsigned char: "Positive" becomes "positive". Bytes outside ASCII
// pass through unchanged.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return text;
}

// All five types are defined although only suite.test_type is requested, so the model can tell the
// requested kind apart from the others.
constexpr const char* TEST_TYPES = R"(
Test type definitions:
- POSITIVE: normal user flows with valid input, checking that the page does what it promises.
- NEGATIVE: invalid input and error conditions, checking that they are handled gracefully.
- EDGE: boundary conditions, unusual but valid input, and stress on the page's features.
- DESTRUCTIVE: malicious input, security weaknesses and scenarios meant to break the system.
- BOUNDARY: values at the limits of the accepted ranges, just inside and just outside them.
)";

constexpr const char* COVERAGE = R"(
Judging from the screenshot, cover:
- presence and visibility of the important UI elements;
- user interactions: clicks, form input, navigation;
- data validation;
- error handling;
- accessibility features;
- responsive design.
)";

// The key names here are the ones later readers look up. GenerateGuided asks RequestJson for
// "test_steps", and Generate reads back "test_case_id" when it assigns identifiers.
constexpr const char* ANSWER_FORMAT = R"(
Answer with a JSON array of objects, each of this form:
{"test_case_id": "<application>_<feature>_<description>",
 "test_case_name": "<feature> - <sub-feature> - <action>",
 "overall_description": "what the test checks and why",
 "validation_conditions": "the observable condition that decides whether the test passed",
 "test_steps": ["step 1", "step 2"],
 "expected_test_input_parameters": [{"name": "", "value": "", "reason": ""}],
 "priority_reason": "High, Medium or Low, with the business justification",
 "if_fails_why_fix": "the impact on users when this fails",
 "probable_impact": "the business impact, such as churn or lost revenue",
 "probable_cause": "the likely technical cause of a failure",
 "route_to_engineer": "the team or engineer who should handle a failure"}

Write realistic user journeys around the business-critical functions. Test case names are plain ASCII: no special characters, Unicode or arrows.
)";

constexpr const char* EXCLUDED_TOPICS = R"(
No test may involve any of these topics:
- hovering, or the mouse leaving an element;
- multiple, rapid, slow-double or subsequent clicks, or clicking outside an element;
- skip links or skip navigation;
- the page title, the page URL, a correct URL or class names;
- focus, ARIA attributes, tab index, keyboard navigation or shift-tab;
- sitemaps, diallers, phone-number links, call events or long presses on phone links;
- delays, slow networks, performance or load time;
- alt text, CSS styling or classes, disabled JavaScript, or actions done through JavaScript;
- external links and coming back from them, links opening or not opening in a new tab;
- control- or command-clicks, middle clicks, JavaScript clicks;
- flows across multiple tabs or various pages, and the mobile view;
- whether a link matches, exists, has a given text or a valid href;
- screen resolutions, resizing and mobile menus;
- broken social-media links, AJAX content, clicks that do not navigate;
- onclick events, "not affected" checks, slow clicks and repeated actions.
)";

constexpr const char* STEP_RULES = R"(
Rules for "test_steps":
- Write the steps as a clear, minimal sequence in plain imperative form, one action per step.
- Embed a value that is used in one step only directly in that step.
- Put a value that is used in more than one step into "expected_test_input_parameters" and refer to it with a dollar placeholder of the form '${variable_name}'; it is filled in later by dollar-template substitution. Do not quote a placeholder unless the value itself needs quotes.
- Do not invent details. Keep vague descriptions general: the executor supplies or infers the values at run time.
- Turn vague instructions (log in, submit the form, search for something) into clear, goal-oriented steps that name no UI actions, element names or fields.
- Keep the steps sequential, without conditions or loops.
- Always include "test_steps" (an array) and "expected_test_input_parameters" (an array, possibly empty).
- Never leave out the final action that completes a flow (clicking a button, submitting, pressing Enter).
- Prefer atomic steps, but always represent the user action (submission, login, search) explicitly.
- Verification steps are allowed and encouraged where the test's intent is a visible outcome. Each verification is its own step, directly after the action that causes it.
- Verifications are factual and observable on the page: never internal states, logs or database changes.
- Never merge several verifications into one step.
- Leave out vague verifications, such as checking that the page loaded, unless they matter to the scenario.
)";

}  // namespace

std::string WebsiteClassificationPrompt(const std::optional<std::string>& manager_prompt) {
  std::string prompt =
      "Analyse the screenshot of this web page and classify it.\n\n"
      "1. The website type, for example: e-commerce, news or media, social media, banking or "
      "finance, education, "
      "healthcare, entertainment, government, travel, food or dining.\n"
      "2. The page type, for example: home page, sign-in, sign-up, product listing, product "
      "detail, search results, "
      "user profile, checkout or payment, settings, help or support, about, contact, demo, landing "
      "page.\n\n"
      "Be specific. Answer with a simple JSON object with exactly these two keys:\n"
      "{\"website_type\": \"\", \"page_type\": \"\"}\n";
  return prompt + ManagerBlock(manager_prompt);
}

std::string TestGenerationPrompt(const SuiteRequest& suite) {
  // The count is formatted once and used twice so both sentences ask for the same number. Example:
  // 20, "Positive", page "sign-in", website "banking", no url gives "Write exactly 20
  // comprehensive positive test cases for this sign-in page of a banking website, judged from its
  // screenshot. The 20 tests ...".
  const std::string count = std::to_string(suite.num_tests);
  std::string prompt = "Write exactly " + count + " comprehensive " + Lower(suite.test_type) +
                       " test cases for this " + suite.page_type + " page of a " +
                       suite.website_type + " website";
  // The URL appears in parentheses only when the suite has one.
  if (suite.url) prompt += " (" + *suite.url + ")";
  prompt +=
      ", judged from its screenshot. The " + count +
      " tests are to be the optimal suite for this page: the best coverage and the best perception "
      "of coverage, "
      "favouring the most critical user journeys and business functions.\n\n"
      "List the test cases in priority order: the first test case is the most important and each "
      "later one "
      "less so, so that running only the first few tests covers the most critical functions.\n";
  // The blocks are fixed raw strings; each one begins and ends with a newline, which separates it
  // from the previous text.
  prompt += TEST_TYPES;
  prompt += COVERAGE;
  prompt += ANSWER_FORMAT;
  prompt += EXCLUDED_TOPICS;
  prompt += STEP_RULES;
  // Priority order is repeated at the end because GenerateGuided keeps only the first num_tests
  // entries. A misordered answer would lose its most important cases.
  prompt +=
      "\nCRITICAL: the order of the array is the priority order. The first element is the most "
      "important test case.\n"
      "\nFocus on the core functions, the user interactions and the business-critical features of "
      "the page, and "
      "return valid JSON only.";
  // The manager block is appended after the closing instruction, so it stays the last text the
  // model reads.
  return prompt + ManagerBlock(suite.manager_prompt);
}

}  // namespace vantrel
