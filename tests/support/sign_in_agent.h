// The agent of the replay fixture (/replay/login.html): a test that signs
// in with parameters, and fake AI rules that play it: the user name, then
// the password and the button, whichever its label ("Sign in", or "Log in"
// on ?variant=renamed); on ?variant=removed, with no button, the agent
// gives up.
#pragma once

#include <string>
#include <vector>

#include "support/json.h"

namespace vantrel::testing {

inline constexpr const char* REPLAY_LOGIN_PAGE = "/replay/login.html";

// A TestCase for the worker and the tests file.
inline ordered_json SignInTestCase(const std::string& id) {
  return {
      {"test_case_id", id},
      {"test_case_name", "Sign in " + id},
      {"overall_description", "Signs in"},
      {"test_steps", {"Enter the user name ${user}", "Enter the password ${password} and sign in"}},
      {"expected_test_input_parameters",
       {{{"name", "user"}, {"value", "tester"}}, {{"name", "password"}, {"value", "secret"}}}},
      {"validation_conditions", "The account page is shown"}};
}

// The rules, each answering after delay_ms.
inline std::vector<ordered_json> SignInAgentRules(int delay_ms = 0) {
  const std::string request = "### ALLOWED ACTIONS";
  const std::string check = "### PREVIOUS PAGE DATA";
  const auto rule = [delay_ms](ordered_json match, ordered_json answer) {
    ordered_json made = {{"match", std::move(match)}, {"answer", std::move(answer)}};
    if (delay_ms > 0) made["delay_ms"] = delay_ms;
    return made;
  };
  const auto action = [](const std::string& name, ordered_json params) {
    return ordered_json{{"action_name", name}, {"params", std::move(params)}, {"reason", "next"}};
  };
  const auto step_done = [](bool complete) {
    return ordered_json{
        {"step_complete", complete}, {"reason", "judged"}, {"step_summary", "did the step"}};
  };
  std::vector<ordered_json> rules = {
      rule({request, "Current Step: 1"},
           action("go_to_url", {{"url", "{{word-after:go_to_url: }}"}})),
      rule({request, "Current Step: 2"},
           action("input_text", {{"index", "{{element:id=\"username\"}}"}, {"text", "tester"}}))};
  for (const std::string label : {"Log in", "Sign in"}) {
    rules.push_back(rule({request, "Current Step: 3", "1. input_text(", ">" + label + "<"},
                         action("click_element", {{"index", "{{element:" + label + "}}"}})));
  }
  rules.push_back(
      rule({request, "Current Step: 3", "1. input_text("}, action("fail", ordered_json::object())));
  rules.push_back(
      rule({request, "Current Step: 3"},
           action("input_text", {{"index", "{{element:id=\"password\"}}"}, {"text", "secret"}})));
  rules.push_back(rule({check, "2. click_element("}, step_done(true)));
  rules.push_back(rule({check, "Current Step: 3"}, step_done(false)));
  rules.push_back(rule(check, step_done(true)));
  rules.push_back(
      rule("### TEST DEFINITION",
           {{"goal_met", true}, {"reason", "signed in"}, {"final_summary", "logged in"}}));
  return rules;
}

}  // namespace vantrel::testing
