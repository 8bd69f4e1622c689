// Generation, import and record generation against the fake AI service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/case_worker.h"
#include "authoring/generate.h"
#include "authoring/import.h"
#include "authoring/prompt_template.h"
#include "authoring/record_generation.h"
#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/recording_log.h"

namespace vantrel {
namespace {

// Answers that lack what a prompt asks for are retried; the fake's retries
// do not wait.
using testing::FakeAiClient;
using ::testing::HasSubstr;
using testing::RecordingLog;

// The fake's rules match these texts in a prompt to tell classification, generation and import
// requests apart.
constexpr const char* CLASSIFY = "Analyse the screenshot of this web page and classify it.";
constexpr const char* GENERATE = "comprehensive positive test cases";
constexpr const char* IMPORT = "### Test case to convert";

// A fake rule: the answer is given to prompts matching match, and delay_ms is set only when
// positive.
ordered_json Rule(ordered_json match, ordered_json answer, int delay_ms = 0) {
  ordered_json rule = {{"match", std::move(match)}, {"answer", std::move(answer)}};
  if (delay_ms > 0) rule["delay_ms"] = delay_ms;
  return rule;
}

// count generated cases with ids id0, id1 and so on, each with the test_steps that generation
// requires.
ordered_json Generated(int count, const std::string& id) {
  ordered_json list = ordered_json::array();
  for (int i = 0; i < count; ++i) {
    list.push_back({{"test_case_id", id + std::to_string(i)},
                    {"test_case_name", "Case " + std::to_string(i)},
                    {"overall_description", "d"},
                    {"test_steps", {"Click the button"}}});
  }
  return list;
}

// An 8 by 8 image with every channel at 200, encoded as PNG and then Base64, serving as the page
// screenshot.
std::string SmallPng() {
  Image image{8, 8, 3, std::vector<unsigned char>(8 * 8 * 3, 200)};
  return Base64Encode(EncodePng(image));
}

const PageData PAGE =
    testing::PageDataOf({{"url", "http://127.0.0.1:9/shop"}, {"imgB64", SmallPng()}});

// 25 answers with a cap of 20, so only the first 20 are kept. Answer 1 repeats "t0", so it becomes
// "t0_1" and keeps the AI's id in tc_case_id_ai. Answer 2 has no id, so it gets a 22-character id
// and a null tc_case_id_ai. Every test takes the url and both types from the page and the
// classification, plus its own 22-character key.
TEST(Generate, ClassifiesThenKeepsTheFirstTestsWithNormalisedIds) {
  ordered_json answer = Generated(25, "t");
  answer[1]["test_case_id"] = "t0";
  answer[2].erase("test_case_id");
  FakeAiClient ai(
      {Rule(CLASSIFY, {{"website_type", "e-commerce"}, {"page_type", "product listing"}}),
       Rule(GENERATE, answer)});
  RecordingLog log;
  const ordered_json tests =
      ToJson(RunToCompletion(Generate(ai.Context(), log, PAGE, 20, std::string("Only the cart."))));
  ASSERT_EQ(tests.size(), 20u);
  EXPECT_EQ(tests[0]["test_case_id"], "t0");
  EXPECT_EQ(tests[1]["test_case_id"], "t0_1");
  EXPECT_EQ(tests[1]["tc_case_id_ai"], "t0");
  EXPECT_EQ(tests[2]["test_case_id"].get<std::string>().size(), 22u);
  EXPECT_TRUE(tests[2]["tc_case_id_ai"].is_null());
  EXPECT_EQ(tests[19]["test_case_name"], "Case 19");
  for (const auto& test : tests) {
    EXPECT_EQ(test["url"], "http://127.0.0.1:9/shop");
    EXPECT_EQ(test["website_type"], "e-commerce");
    EXPECT_EQ(test["page_type"], "product listing");
    EXPECT_EQ(test["test_type"], "positive");
    EXPECT_EQ(test["key"].get<std::string>().size(), 22u);
    EXPECT_EQ(test["test_steps"], ordered_json({"Click the button"}));
  }
  EXPECT_NE(tests[0]["key"], tests[1]["key"]);
  // Only the three classification lines are logged.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"[corwin] Classifying website and page type...",
                                                 "[corwin] Website type: e-commerce",
                                                 "[corwin] Page type: product listing"}));
  auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The manager's message goes into the classification prompt, and the generation prompt carries
  // the count and both classified types.
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(), HasSubstr(CLASSIFY));
  EXPECT_THAT(requests[0]["prompt"].get<std::string>(),
              HasSubstr("IMPORTANT MESSAGE FROM YOUR MANAGER:\nOnly the cart."));
  EXPECT_THAT(
      requests[1]["prompt"].get<std::string>(),
      HasSubstr(
          "Write exactly 20 comprehensive positive test cases for this product listing page of a "
          "e-commerce website"));
}

// A non-object classification gives "unknown" for both types, and a max_tests of 0 asks for 20.
TEST(Generate, AnUnusableClassificationGivesUnknownAndBadListsFail) {
  {
    FakeAiClient ai({Rule(CLASSIFY, "not an object"), Rule(GENERATE, Generated(2, "a"))});
    RecordingLog log;
    const ordered_json tests = ToJson(RunToCompletion(Generate(ai.Context(), log, PAGE, 0)));
    EXPECT_EQ(tests.size(), 2u);
    EXPECT_EQ(tests[0]["website_type"], "unknown");
    EXPECT_EQ(tests[0]["page_type"], "unknown");
    EXPECT_THAT(ai.Requests()[1]["prompt"].get<std::string>(), HasSubstr("Write exactly 20 "));
  }
  struct Case {
    ordered_json answer;
    int max_tests;
    std::string message;
  };
  // An object with no top-level test_steps is retried 6 times and the error names the last
  // problem, and so is a list of numbers. A lone object with test_steps gets the short message. A
  // list whose later item is not an object fails on that item, and a negative max_tests is
  // refused.
  const Case cases[] = {
      {{{"tests", Generated(2, "a")}},
       20,
       "Failed to generate tests: the test generation request failed: no usable answer in 6 "
       "attempts (the last: an answer without \"test_steps\")"},
      {{{"test_steps", {"a"}}}, 20, "Failed to generate tests."},
      {ordered_json::array({1, 2}), 20,
       "Failed to generate tests: the test generation request failed: no usable answer in 6 "
       "attempts (the last: a list of number values instead of an object with \"test_steps\")"},
      {ordered_json::array({{{"test_steps", {"a"}}}, 2}), 20,
       "Generated test case is not a JSON object: 2"},
      {Generated(2, "a"), -1, "Invalid number of max tests to generate: -1"},
  };
  // Each case gets its own fake and log, so the requests of one case do not mix with another's.
  for (const auto& test : cases) {
    FakeAiClient ai({Rule(CLASSIFY, {{"website_type", "news"}}), Rule(GENERATE, test.answer)});
    RecordingLog log;
    try {
      RunToCompletion(Generate(ai.Context(), log, PAGE, test.max_tests));
      ADD_FAILURE() << test.message;
    } catch (const Error& failure) {
      EXPECT_EQ(std::string(failure.what()), test.message);
    }
  }
}

// The smallest import answer accepted: an id, steps and text validation conditions.
ordered_json Imported(const std::string& id, ordered_json steps = {"Open the cart"}) {
  return {{"test_case_id", id},
          {"test_steps", std::move(steps)},
          {"validation_conditions", "cart shown"}};
}

// Reads the import prompt template from its file.
std::string ImportTemplate() { return ReadPromptTemplate(PromptTemplatePath(IMPORT_TEMPLATE)); }

// Steps of mixed types become texts: a string is kept, an object becomes one-line JSON with ", "
// and ": " separators, and a number becomes its digits. Empty or missing text fields become "",
// metadata wins over the AI's probable_cause, and data defaults to an empty object.
TEST(ImportTestCase, NormalisesTheAnswerAndStoresStepsAsText) {
  ordered_json answer =
      Imported("cart_open", {"Open the cart", {{"action", "click"}, {"target", "Pay"}}, 3});
  answer["test_case_name"] = "";
  answer["probable_cause"] = "AI's";
  FakeAiClient ai({Rule({IMPORT, "open my cart"}, answer)});
  RecordingLog log;
  ordered_json metadata = {
      {"app_name", "shop"}, {"probable_cause", "meta wins"}, {"create_at", 5.0}};
  ordered_json test_case = ToJson(RunToCompletion(ImportTestCase(ImportTemplate(), "open my cart",
                                                                 {.metadata = metadata,
                                                                  .custom_prompt = "CUSTOM-P",
                                                                  .global_prompt = "GLOBAL-P",
                                                                  .ai = ai.Context()},
                                                                 log)));
  EXPECT_EQ(test_case["test_steps"],
            ordered_json({"Open the cart", "{\"action\": \"click\", \"target\": \"Pay\"}", "3"}));
  EXPECT_EQ(test_case["test_case_id"], "cart_open");
  EXPECT_EQ(test_case["tc_case_id_ai"], "cart_open");
  EXPECT_EQ(test_case["key"].get<std::string>().size(), 22u);
  for (const char* key : {"test_case_name", "overall_description", "priority_reason",
                          "if_fails_why_fix", "probable_impact", "route_to_engineer"}) {
    EXPECT_EQ(test_case[key], "") << key;
  }
  EXPECT_EQ(test_case["probable_cause"], "meta wins");
  EXPECT_EQ(test_case["app_name"], "shop");
  EXPECT_EQ(test_case["create_at"], 5.0);
  EXPECT_EQ(test_case["data"], ordered_json::object());
  // The worker accepts the record once it has a url.
  test_case["url"] = "http://127.0.0.1:9/";
  test_case["overall_description"] = "Opens the cart";
  // Parses the record through FromJson so that CheckTestCase sees the same record the worker
  // would.
  TestCase record;
  FromJson(test_case, record, JsonPath());
  EXPECT_NO_THROW(CheckTestCase(record));
  // The prompt holds the user's text, the global prompt followed by the custom one, and the
  // template's placeholder note.
  const std::string prompt = ai.Requests().at(0)["prompt"];
  EXPECT_THAT(prompt, HasSubstr("open my cart"));
  EXPECT_THAT(prompt, HasSubstr("GLOBAL-P\nCUSTOM-P"));
  EXPECT_THAT(prompt, HasSubstr("placeholder of the form '${name}'"));
}

TEST(ImportTestCase, RefusesEmptyTextsAndUnusableAnswers) {
  const std::string invalid = "AI failed to generate a valid test case.";
  struct Case {
    ordered_json answer;
    std::string message;
  };
  // Every unusable answer gives the same message. The answer is dumped after "\nResponse " only in
  // the two cases that fail on their data field: one where data is text, and one where it holds a
  // list of numbers.
  const Case cases[] = {
      {ordered_json::array({1}), invalid},
      {{{"validation_conditions", "x"}}, invalid},
      {{{"test_steps", ordered_json::array()}, {"validation_conditions", "x"}}, invalid},
      {{{"test_steps", "one step"}, {"validation_conditions", "x"}}, invalid},
      {{{"test_steps", {"a"}}, {"validation_conditions", 3}}, invalid},
      {{{"test_steps", {"a"}}, {"validation_conditions", "x"}, {"data", "text"}},
       invalid + "\nResponse {\"test_steps\": [\"a\"], \"validation_conditions\": \"x\", \"data\": "
                 "\"text\"}"},
      {{{"test_steps", {"a"}},
        {"validation_conditions", "x"},
        {"data", {{"expected_test_input_parameters", {1}}}}},
       invalid + "\nResponse {\"test_steps\": [\"a\"], \"validation_conditions\": \"x\", \"data\": "
                 "{\"expected_test_input_parameters\": [1]}}"},
  };
  for (const auto& test : cases) {
    FakeAiClient ai({Rule(IMPORT, test.answer)});
    try {
      RunToCompletion(
          ImportTestCase(ImportTemplate(), "text", {.ai = ai.Context()}, Log::Silent()));
      ADD_FAILURE() << test.answer.dump();
    } catch (const Error& failure) {
      EXPECT_EQ(std::string(failure.what()), test.message);
    }
  }
  // Empty text is refused before any request is sent.
  FakeAiClient ai({Rule(IMPORT, Imported("x"))});
  EXPECT_THROW(
      RunToCompletion(ImportTestCase(ImportTemplate(), "", {.ai = ai.Context()}, Log::Silent())),
      Error);
  EXPECT_TRUE(ai.Requests().empty());
}

// Zero-padded to three digits, so 7 gives "TEXT-007". Since rules match by substring, no text then
// contains another, as "TEXT-1" would be contained in "TEXT-10".
std::string TextOf(int i) {
  std::string number = std::to_string(i);
  return "TEXT-" + std::string(3 - number.size(), '0') + number;
}

// Delays run from 400 ms for text 0 down to 110 ms for text 29. Results still come back in input
// order, and the progress lines count completions from 1 to 30. The peak in_flight the fake saw
// must reach the cap, with each text sent once.
TEST(Import, KeepsInputOrderAndBoundsTheRequestsInFlight) {
  constexpr int COUNT = 30;
  std::vector<ordered_json> rules;
  std::vector<std::string> texts;
  for (int i = 0; i < COUNT; ++i) {
    // Later texts answer sooner, so completion order differs from input order.
    rules.push_back(Rule({IMPORT, TextOf(i)}, Imported("id_" + std::to_string(i)), 400 - 10 * i));
    texts.push_back(TextOf(i));
  }
  FakeAiClient ai(rules);
  RecordingLog log;
  const ordered_json results =
      ToJson(RunToCompletion(Import(PromptTemplatePath(IMPORT_TEMPLATE), texts,
                                    {.metadata = {{"label", "cart"}}, .ai = ai.Context()}, log)));
  ASSERT_EQ(results.size(), static_cast<std::size_t>(COUNT));
  for (int i = 0; i < COUNT; ++i) {
    EXPECT_EQ(results[i]["test_case_id"], "id_" + std::to_string(i));
    EXPECT_EQ(results[i]["label"], "cart");
  }
  std::vector<std::string> progress;
  for (int i = 1; i <= COUNT; ++i)
    progress.push_back("[corwin] " + std::to_string(i) + " / 30 - success");
  EXPECT_EQ(log.lines, progress);
  int peak = 0;
  for (const auto& request : ai.Requests()) peak = std::max(peak, request["in_flight"].get<int>());
  EXPECT_EQ(peak, MAX_IMPORTS_IN_FLIGHT);
  EXPECT_EQ(ai.Requests().size(), static_cast<std::size_t>(COUNT));
}

TEST(Import, TheFirstFailureStopsTheConversionsNotYetSent) {
  constexpr int COUNT = 45;
  // Text 0 answers at once without steps, while the other 44 texts wait 300 ms each.
  std::vector<ordered_json> rules = {Rule({IMPORT, TextOf(0)}, {{"no", "steps"}})};
  std::vector<std::string> texts = {TextOf(0)};
  for (int i = 1; i < COUNT; ++i) {
    rules.push_back(Rule({IMPORT, TextOf(i)}, Imported("id"), 300));
    texts.push_back(TextOf(i));
  }
  FakeAiClient ai(rules);
  RecordingLog log;
  try {
    RunToCompletion(Import(PromptTemplatePath(IMPORT_TEMPLATE), texts, {.ai = ai.Context()}, log));
    FAIL() << "the import succeeded";
  } catch (const Error& failure) {
    EXPECT_EQ(std::string(failure.what()), "AI failed to generate a valid test case.");
  }
  // The failing answer is retried (it lacks the keys asked for); of the
  // others, only those already in flight when it failed were sent.
  std::size_t others = 0;
  for (const auto& request : ai.Requests()) {
    if (request.dump().find(TextOf(0)) == std::string::npos) ++others;
  }
  // Fewer than the cap, because the failing conversion held one of the slots.
  EXPECT_LT(others, static_cast<std::size_t>(MAX_IMPORTS_IN_FLIGHT));
  EXPECT_TRUE(log.lines.empty()) << "results after the failure are not reported";
}

// An empty list of texts gives an empty result and sends nothing.
TEST(Import, NothingToConvertSendsNothing) {
  FakeAiClient ai({});
  auto results = RunToCompletion(
      Import(PromptTemplatePath(IMPORT_TEMPLATE), {}, {.ai = ai.Context()}, Log::Silent()));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(ai.Requests().empty());
}

// Strings are kept as they are, while other values become one-line JSON with ", " and ": "
// separators and non-ASCII characters unchanged.
TEST(ImportText, StringsAsTheyAreOtherValuesAsOneLineJson) {
  EXPECT_EQ(ImportText("Log in as admin"), "Log in as admin");
  EXPECT_EQ(ImportText({{"step", "Öffnen"}, {"n", {1, 2}}}),
            "{\"step\": \"Öffnen\", \"n\": [1, 2]}");
  EXPECT_EQ(ImportText(7), "7");
}

// One persona or tester case: the AI's answer, and the error it is refused with, or nullopt when
// it is accepted.
struct RecordCase {
  const char* name;
  ordered_json answer;
  std::optional<std::string> error;  // the record is refused with this
};

TEST(GenPersona, ChecksAndNormalisesTheAnswer) {
  // Traced: "full" keeps its name and age, turns interests into texts ("3"), takes the offered
  // b_rl.jpg with "images/" in front, and loses its hobby to the metadata. A missing name gives
  // "Custom Persona" and an empty age. A profile_image that is not among the offered names falls
  // back to the default image.
  const RecordCase cases[] = {
      {"full",
       {{"name", "Ada"},
        {"age", 34},
        {"biography", "b"},
        {"interests", {"chess", 3}},
        {"profile_image", "b_rl.jpg"},
        {"hobby", "x"}},
       std::nullopt},
      {"bare", {{"biography", "b"}, {"interests", {"chess"}}}, std::nullopt},
      {"picture not offered",
       {{"biography", "b"},
        {"interests", {"chess"}},
        {"profile_image", "../../../../../etc/passwd"}},
       std::nullopt},
      {"empty interests",
       {{"biography", "b"}, {"interests", ordered_json::array()}},
       "AI failed to generate a valid persona."},
      {"no biography", {{"interests", {"chess"}}}, "AI failed to generate a valid persona."},
      {"biography not text",
       {{"biography", 1}, {"interests", {"chess"}}},
       "AI failed to generate a valid persona."},
      {"not an object", ordered_json::array({1}), "AI failed to generate a valid persona."},
  };
  for (const auto& test : cases) {
    FakeAiClient ai({Rule("You create personas", test.answer)});
    ordered_json metadata = {{"app_name", "shop"}, {"label", "cart"}, {"hobby", "meta"}};
    // The offered profile names are listed one per line in the prompt.
    auto generate = GenPersona({.prompt_path = PromptTemplatePath(GEN_PERSONA_TEMPLATE),
                                .user_prompt_text = "a chess player",
                                .profile_names = {"a_rl.jpg", "b_rl.jpg"},
                                .metadata = metadata,
                                .custom_prompt = "CUSTOM",
                                .ai = ai.Context()},
                               Log::Silent());
    if (test.error) {
      try {
        RunToCompletion(std::move(generate));
        ADD_FAILURE() << test.name;
      } catch (const Error& failure) {
        EXPECT_EQ(std::string(failure.what()), *test.error) << test.name;
      }
      continue;
    }
    ordered_json persona = RunToCompletion(std::move(generate));
    // Tells the full case from the others by its name.
    const bool full = std::string(test.name) == "full";
    EXPECT_EQ(persona["key"].get<std::string>().size(), 22u);
    EXPECT_EQ(persona["name"], full ? "Ada" : "Custom Persona") << test.name;
    EXPECT_EQ(persona["age"], full ? ordered_json(34) : ordered_json("")) << test.name;
    EXPECT_EQ(persona["gender"], "");
    EXPECT_EQ(persona["race"], "");
    EXPECT_EQ(persona["interests"], full ? ordered_json({"chess", "3"}) : ordered_json({"chess"}));
    EXPECT_EQ(persona["profile_image"], full ? "images/b_rl.jpg" : "images/custom_persona.jpg");
    EXPECT_EQ(persona["app_name"], "shop");
    EXPECT_EQ(persona["label"], "cart");
    if (full) EXPECT_EQ(persona["hobby"], "meta");
    const std::string prompt = ai.Requests().at(0)["prompt"];
    EXPECT_THAT(prompt, HasSubstr("a chess player"));
    EXPECT_THAT(prompt, HasSubstr("a_rl.jpg\nb_rl.jpg\n"));
    EXPECT_THAT(prompt, HasSubstr("CUSTOM"));
  }
}

TEST(GenTester, ChecksAndNormalisesTheAnswer) {
  // Checks become texts, with objects as one-line JSON. A missing name gives "Custom Tester", and
  // byline and biography default to "". The offered x.jpg is kept with "images/" in front. Empty
  // checks or a missing prompt are refused.
  const RecordCase cases[] = {
      {"full",
       {{"name", "Ravi"},
        {"byline", "Payments"},
        {"checks", {"refunds"}},
        {"prompt", "Audit payments"},
        {"profile_image", "x.jpg"}},
       std::nullopt},
      {"bare", {{"checks", {{{"id", 1}}}}, {"prompt", "p"}}, std::nullopt},
      {"empty checks",
       {{"checks", ordered_json::array()}, {"prompt", "p"}},
       "AI failed to generate a valid tester."},
      {"no prompt", {{"checks", {"a"}}}, "AI failed to generate a valid tester."},
  };
  for (const auto& test : cases) {
    FakeAiClient ai({Rule("You create tester profiles", test.answer)});
    auto generate = GenTester({.prompt_path = PromptTemplatePath(GEN_TESTER_TEMPLATE),
                               .user_prompt_text = "a payments expert",
                               .profile_names = {"x.jpg"},
                               .metadata = ordered_json::object(),
                               .ai = ai.Context()},
                              Log::Silent());
    if (test.error) {
      EXPECT_THROW(RunToCompletion(std::move(generate)), Error) << test.name;
      continue;
    }
    ordered_json tester = RunToCompletion(std::move(generate));
    const bool full = std::string(test.name) == "full";
    EXPECT_EQ(tester["name"], full ? "Ravi" : "Custom Tester");
    EXPECT_EQ(tester["byline"], full ? "Payments" : "");
    EXPECT_EQ(tester["biography"], "");
    EXPECT_EQ(tester["checks"], full ? ordered_json({"refunds"}) : ordered_json({"{\"id\": 1}"}));
    EXPECT_EQ(tester["profile_image"], full ? "images/x.jpg" : "images/custom_tester.jpg");
  }
}

}  // namespace
}  // namespace vantrel
