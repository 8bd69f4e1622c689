#include "agent/agent_prompts.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A snapshot with the four printed keys and the given DOM map entries.
PageData Snapshot(const char* map_json, double pixels_above = 0.0, double pixels_below = 0.0) {
  PageData page_data;
  page_data.url = "http://127.0.0.1:8000/login";
  page_data.pixels_above = pixels_above;
  page_data.pixels_below = pixels_below;
  page_data.create_time = "20250131_235959";
  page_data.dom_content = ordered_json{{"map", ordered_json::parse(map_json)}};
  return page_data;
}

// Ids 2 and 10 show that the order is numeric; 4 is off screen and 5 not
// interactive, so neither renders; the iframe 3 is listed with the text
// although it is interactive.
constexpr const char* LOGIN_MAP = R"({
  "10": {"tagName": "button", "is_really_visible": true, "is_in_viewport": true, "is_interactive": true,
         "xpath_local": "/html/body/button", "attributes": {"type": "submit"}, "children": ["11"]},
  "11": {"tagName": "#text", "direct_text": "Sign in", "is_really_visible": true},
  "1": {"tagName": "#text", "direct_text": "Welcome back", "is_really_visible": true},
  "2": {"tagName": "input", "is_really_visible": true, "is_in_viewport": true, "is_interactive": true,
        "xpath_local": "/html/body/input", "attributes": {"name": "user"}},
  "3": {"tagName": "iframe", "is_really_visible": true, "is_in_viewport": true, "is_interactive": true,
        "xpath_local": "/html/body/iframe", "attributes": {"title": "Help", "src": "/help"}},
  "4": {"tagName": "a", "is_really_visible": true, "is_in_viewport": false, "is_interactive": true,
        "xpath_local": "/html/body/a"},
  "5": {"tagName": "div", "is_really_visible": true, "xpath_local": "/html/body/div"}
})";

constexpr const char* TEXT_ONLY_MAP = R"({
  "3": {"tagName": "#text", "direct_text": "Second", "is_really_visible": false},
  "1": {"tagName": "#text", "direct_text": "First", "is_really_visible": true},
  "2": {"tagName": "div", "is_really_visible": true, "xpath_local": "/html/body/div"}
})";

// Only nodes that render to nothing.
constexpr const char* SILENT_MAP = R"({
  "1": {"tagName": "div", "is_really_visible": true, "xpath_local": "/html/body/div"}
})";

TEST(CleanStepNumberTest, RemovesOneNumberThenOneStepPrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"1. Open the menu", "Open the menu"},
      {"STEP 4. Done", "Done"},
      {"step3: Close", "Close"},
      {"1. Step 2: Click Save", "Click Save"},
      {"Step 2 - Click Save", "- Click Save"},  // the hyphen is not right behind the digits
      {"Step 1: 2. Click", "2. Click"},         // the number pattern runs only once, first
      {"2024 budget report opens", "budget report opens"},
      {"  12: Submit", "Submit"},
      {"7 - Go", "- Go"},
      {"3-\tTab", "Tab"},
      {"1.  Two blanks", " Two blanks"},  // exactly one white-space character goes
      {"10.Click", "10.Click"},
      {"1.5 seconds wait", "1.5 seconds wait"},
      {"7) Go", "7) Go"},
      {"Stepper 1: Go", "Stepper 1: Go"},
      {"Click Save", "Click Save"},
      {"", ""},
  };
  for (const auto& [step, cleaned] : cases) {
    SCOPED_TRACE(step);
    EXPECT_EQ(CleanStepNumber(step), cleaned);
  }
}

TEST(CleanStepNumberTest, MatchesOnlyAtTheStartOfTheStep) {
  EXPECT_EQ(CleanStepNumber("Open the menu\n2. Click"), "Open the menu\n2. Click");
  EXPECT_EQ(CleanStepNumber("Open\nStep 2: Click"), "Open\nStep 2: Click");
}

TEST(ScriptDefPromptTest, NumbersTheCleanedSteps) {
  EXPECT_EQ(ScriptDefPrompt({"1. Step 2: Click Save", "Step 1: 2. Click", "3 items are shown"}),
            "\n---\n### SCRIPT DEFINITION\n"
            "The sequence of steps to perform and any input parameters available.\n"
            "\n"
            "Steps:\n"
            "1. Click Save\n"
            "2. 2. Click\n"
            "3. items are shown");
}

TEST(ScriptDefPromptTest, NoStepsLeavesOutTheStepsLine) {
  EXPECT_EQ(ScriptDefPrompt({}),
            "\n---\n### SCRIPT DEFINITION\n"
            "The sequence of steps to perform and any input parameters available.\n");
}

TEST(TestDefPromptTest, PrintsNoneForAbsentUrlAndCondition) {
  struct Case {
    std::optional<std::string> url;
    std::optional<std::string> condition;
    const char* header;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, "Start URL: None\nValidation Condition: None\n"},
      {"http://127.0.0.1/", "", "Start URL: http://127.0.0.1/\nValidation Condition: \n"},
      {"http://127.0.0.1/", "The account page shows",
       "Start URL: http://127.0.0.1/\nValidation Condition: The account page shows\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(TestDefPrompt({"Step 1: Log in", "Open the account"}, c.url, c.condition),
              std::string("\n---\n### TEST DEFINITION\n") + c.header +
                  "\nSteps:\n1. Log in\n2. Open the account");
  }
}

TEST(GetPagePromptTest, PrintsSnapshotLinesAndBothElementLists) {
  const PageData page_data = Snapshot(LOGIN_MAP, 500.0, 1234.5);
  EXPECT_EQ(PagePrompt("current", page_data, GetMapping(page_data)),
            "\n---\n### CURRENT PAGE DATA\n"
            "**URL**: http://127.0.0.1:8000/login\n"
            "**Pixels above**: 500\n"
            "**Pixels below**: 1234.5\n"
            "**Current time**: 20250131_235959\n"
            "\n"
            "**Interactive Elements**\n"
            "[2]<input name=\"user\"></input>\n"
            "[10]<button type=\"submit\">Sign in</button>\n"
            "\n"
            "**Text and Structural Elements**\n"
            "[]<text>Welcome back</text>\n"
            "[]<iframe title=\"Help\" src=\"/help\"></iframe>\n"
            "[]<text>Sign in</text>");
}

TEST(GetPagePromptTest, ElementListsOfSparseMaps) {
  struct Case {
    const char* name;
    const char* map;
    const char* elements;
  };
  const Case cases[] = {
      {"empty", "{}", "**Interactive Elements**\nNone\n\n**Text and Structural Elements**\nNone"},
      {"nothing renders", SILENT_MAP,
       "**Interactive Elements**\nNone\n\n**Text and Structural Elements**\nNone"},
      {"text only", TEXT_ONLY_MAP,
       "**Interactive Elements**\n\n**Text and Structural "
       "Elements**\n[]<text>First</text>\n[]<text>Second</text>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageData page_data = Snapshot(c.map);
    const std::string block = PagePrompt("previous", page_data, GetMapping(page_data));
    EXPECT_EQ(block.rfind("\n---\n### PREVIOUS PAGE DATA\n**URL**: ", 0), 0u) << block;
    EXPECT_NE(block.find("**Pixels above**: 0\n**Pixels below**: 0\n"), std::string::npos) << block;
    const std::string tail = std::string("\n\n") + c.elements;
    ASSERT_GE(block.size(), tail.size());
    EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  }
}

TEST(PrepareMemoryTest, FramesTheMemoryText) {
  const std::string head =
      "\n---\n### MEMORY\nPersistent facts and notes carried across steps.\n\n";
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "[Start Memory]\n[End Memory]"},
      {"", "[Start Memory]\n[End Memory]"},
      {"abc", "[Start Memory]\nabc\n[End Memory]"},
      {"user entered\npassword left", "[Start Memory]\nuser entered\npassword left\n[End Memory]"},
  };
  for (const auto& [memory, body] : cases) {
    SCOPED_TRACE(memory.value_or("<null>"));
    EXPECT_EQ(MemoryPrompt(memory), head + body);
  }
}

TEST(PrepareActionHistoryTest, NumbersEntriesOrSaysNone) {
  const std::string head =
      "\n---\n### ACTION HISTORY\nA running summary of the actions taken for the current step.\n\n";
  EXPECT_EQ(ActionHistoryPrompt({}), head + "None");
  EXPECT_EQ(
      ActionHistoryPrompt({"noop() -> ok, \"noop action taken.\" -> [ELEMENT BEGIN][ELEMENT END]",
                           "wait(wait_time_secs=1) -> ok"}),
      head +
          "1. noop() -> ok, \"noop action taken.\" -> [ELEMENT BEGIN][ELEMENT END]\n"
          "2. wait(wait_time_secs=1) -> ok");
}

TEST(PrepareStepSummaryTest, NumbersSummariesAndLeavesAnEmptyListEmpty) {
  const std::string head =
      "\n---\n### STEP SUMMARY HISTORY\nA running summary of what each previous step "
      "accomplished.\n";
  EXPECT_EQ(StepSummaryPrompt({}), head);  // the blank line, and no line after it
  EXPECT_EQ(StepSummaryPrompt({"Opened the page.", "Logged in."}),
            head + "\n1. Opened the page.\n2. Logged in.");
}

TEST(CustomPromptTest, EmptyOrAbsentGivesNothing) {
  EXPECT_EQ(CustomPrompt(std::nullopt), "");
  EXPECT_EQ(CustomPrompt(""), "");
  const std::string custom = CustomPrompt("Be terse.");
  EXPECT_EQ(custom.find('\n'), custom.rfind('\n'));  // one instruction line, then the text
  EXPECT_EQ(custom.substr(custom.find('\n')), "\nBe terse.");
}

constexpr const char* SKELETON = R"(### JSON FORMAT
{"action_name": "", "params": {}, "reason": "", "memory": ""})";

TEST(ConclusionPromptTest, GlobalBlockComesBeforeCustomBlock) {
  const std::string custom_block = "\n\n---\n### CUSTOM PROMPT\n" + CustomPrompt("Be terse.");
  const std::string global_block = "\n\n---\n### GLOBAL PROMPT\nAlways accept cookies.";
  struct Case {
    const char* name;
    std::optional<std::string> custom;
    std::optional<std::string> global;
    std::string tail;
  };
  const Case cases[] = {
      {"neither", std::nullopt, std::nullopt, SKELETON},
      {"both empty", "", "", SKELETON},
      {"global only", std::nullopt, "Always accept cookies.", SKELETON + global_block},
      {"custom only", "Be terse.", std::nullopt, SKELETON + custom_block},
      {"both", "Be terse.", "Always accept cookies.", SKELETON + global_block + custom_block},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string conclusion = ConclusionPrompt(c.custom, c.global);
    EXPECT_EQ(conclusion.rfind("\n---\n### FINAL REVIEW\n", 0), 0u) << conclusion;
    ASSERT_GE(conclusion.size(), c.tail.size());
    EXPECT_EQ(conclusion.substr(conclusion.size() - c.tail.size()), c.tail);
    // The action request ends with the conclusion block as it is.
    const std::string request = ActionRequestPrompt("SYSTEM", {}, conclusion);
    EXPECT_EQ(request.substr(request.size() - c.tail.size()), c.tail);
  }
}

TEST(GetSystemMessageTest, EndsWithTheAllowedActions) {
  const std::string actions =
      "- **noop**\n  - Description: Takes no actual action.\n  - JSON Output Format: {}";
  const std::string message = AgentSystemPrompt(actions);
  EXPECT_NE(message.rfind("---", 0), 0u);
  EXPECT_NE(message.front(), '\n');
  const std::size_t allowed = message.find("### ALLOWED ACTIONS\n");
  ASSERT_NE(allowed, std::string::npos);
  EXPECT_EQ(message.find('\n', message.find('\n', allowed) + 1) + 1,
            message.size() - actions.size());
  EXPECT_EQ(message.substr(message.size() - actions.size()), actions);
  for (const char* sample :
       {R"("index": 3)", R"("index": 5)", R"("index": 32)", R"("wait_time_secs": 1.25)",
        R"({"action_name": "fail", "params": {})", R"({"action_name": "noop", "params": {})"}) {
    EXPECT_NE(message.find(sample), std::string::npos) << sample;
  }
}

TEST(PrepareActionRequestPromptTest, JoinsBlocksInOrder) {
  EXPECT_EQ(ActionRequestPrompt("SYSTEM",
                                {.page = "\nPAGE",
                                 .memory = "\nMEMORY",
                                 .history = "\nHISTORY",
                                 .script = "\nSCRIPT",
                                 .step_num = 2},
                                "\nCONCLUSION"),
            "SYSTEM\n\n------\n### INPUT\n\nPAGE\n\nMEMORY\n\nHISTORY\n\nSCRIPT\n\nCurrent Step: "
            "2\n\nCONCLUSION");
}

// Positions of the parts in text, which must all be there, in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t from = 0;
  for (const auto& part : parts) {
    const std::size_t at = text.find(part, from);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << part << "\nin:\n" << text;
    from = at + part.size();
  }
}

TEST(GetStepCompletionPromptTest, PutsThePreviousStateBeforeTheCurrentOne) {
  const PageData before = Snapshot(TEXT_ONLY_MAP);
  const PageData after = Snapshot(LOGIN_MAP, 500.0);
  const std::string script = ScriptDefPrompt({"Log in"});
  const NodeMap before_nodes = GetMapping(before);
  const NodeMap after_nodes = GetMapping(after);
  const std::vector<std::string> history = {"input_text(index=2, text=demo) -> ok"};
  const std::vector<std::string> summaries = {"Opened the page."};
  const std::string prompt = StepCompletionPrompt({.memory = "typed the user",
                                                   .script_block = script,
                                                   .step_num = 1,
                                                   .previous = {before, before_nodes},
                                                   .current = {after, after_nodes},
                                                   .action_history = history,
                                                   .step_summaries = summaries});
  ExpectInOrder(prompt,
                {"### Input data", PagePrompt("previous", before, GetMapping(before)),
                 PagePrompt("current", after, GetMapping(after)),
                 ActionHistoryPrompt({"input_text(index=2, text=demo) -> ok"}),
                 MemoryPrompt("typed the user"), StepSummaryPrompt({"Opened the page."}), script,
                 "\n\nCurrent Step: 1\n", "### Output",
                 R"({"step_complete": <true or false>, "reason": ")", R"(", "step_summary": ")"});
}

TEST(GetValidationConditionPromptTest, EndsWithTheTestDefinitionAndTheAnswer) {
  const PageData page_data = Snapshot(LOGIN_MAP);
  const std::string test_def =
      TestDefPrompt({"Log in"}, "http://127.0.0.1/", "The account page shows");
  const NodeMap nodes = GetMapping(page_data);
  const std::string prompt =
      ValidationConditionPrompt(std::nullopt, test_def, {page_data, nodes}, {"Logged in."});
  ExpectInOrder(prompt, {"### Input data", PagePrompt("current", page_data, GetMapping(page_data)),
                         StepSummaryPrompt({"Logged in."}), MemoryPrompt(std::nullopt), test_def,
                         "### Output", R"({"goal_met": <true or false>, "reason": ")",
                         R"(", "final_summary": ")"});
}

TEST(PrepareActionVerifyPromptTest, PutsTheStatementBeforeTheInputBlocks) {
  const std::string prompt = ActionVerifyPrompt("The cart shows 2 items", {.page = "\nPAGE",
                                                                           .memory = "\nMEMORY",
                                                                           .history = "\nHISTORY",
                                                                           .script = "\nSCRIPT",
                                                                           .step_num = 3});
  ExpectInOrder(prompt, {"### VERIFICATION TO EVALUATE\nThe cart shows 2 items\n",
                         "### INPUT\n\nPAGE\n\nMEMORY\n\n"
                         "HISTORY\n\nSCRIPT\n\nCurrent Step: 3\n",
                         "### STATUS DEFINITIONS", "\"success\"", "\"fail\"", "\"indeterminate\"",
                         "### OUTPUT", R"({"status": )", "### NOTES"});
}

}  // namespace
}  // namespace vantrel
