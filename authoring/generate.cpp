/*
 * Runs test generation as two AI requests in sequence. ClassifyWebsiteAndPage asks for the website
 * and page types from the screenshot. GenerateGuided puts those types into the generation prompt
 * and turns the answer array into TestCases. Generate chains the two, reports progress and log
 * lines between them, and then stamps each case with a normalised identifier, a fresh key, the url
 * and the classification.
 */
#include "authoring/generate.h"

#include "ai/request.h"
#include "authoring/case_ids.h"
#include "authoring/generation_prompts.h"
#include "support/errors.h"
#include "support/print.h"
#include "support/short_id.h"

namespace vantrel {
namespace {

constexpr const char* UNKNOWN = "unknown";
constexpr const char* GENERATION_AGENT = "corwin";

std::string TypeOf(const std::optional<ordered_json>& answer, const char* key) {
  // A missing answer, a non-object answer, an absent key and a null value all give "unknown". A
  // non-string value such as the number 3 becomes its JSON text "3".
  if (!answer || !answer->is_object()) return UNKNOWN;
  auto found = answer->find(key);
  if (found == answer->end() || found->is_null()) return UNKNOWN;
  return found->is_string() ? found->get<std::string>() : found->dump();
}

}  // namespace

Task<std::pair<std::string, std::string>> ClassifyWebsiteAndPage(
    AiContext ai, std::optional<std::string> img_b64, std::optional<std::string> custom_prompt) {
  std::optional<ordered_json> answer =
      co_await RequestJson(ai, WebsiteClassificationPrompt(custom_prompt), std::move(img_b64));
  co_return std::pair{TypeOf(answer, "website_type"), TypeOf(answer, "page_type")};
}

Task<std::vector<TestCase>> GenerateGuided(AiContext ai, std::optional<std::string> img_b64,
                                           SuiteRequest suite) {
  if (suite.num_tests < 0)
    throw Error("Invalid number of max tests to generate: " + std::to_string(suite.num_tests));
  // Zero is replaced before the prompt is built, so the prompt asks for the same count the loop
  // keeps: 0 becomes 20 on both sides.
  if (suite.num_tests == 0) suite.num_tests = DEFAULT_MAX_TESTS;
  const int max_tests = suite.num_tests;
  std::string why_nothing;
  std::optional<ordered_json> answer =
      co_await RequestJson(ai, TestGenerationPrompt(suite), std::move(img_b64), std::nullopt,
                           {.failure = &why_nothing, .required_keys = {"test_steps"}});
  // A request that gave nothing is told apart from an answer of the wrong shape.
  if (!answer)
    throw Error("Failed to generate tests: the test generation request failed: " + why_nothing);
  // An object answer is rejected here too, even one that holds test_steps.
  if (!answer->is_array()) throw Error("Failed to generate tests.");
  std::vector<TestCase> kept;
  for (const auto& entry : *answer) {
    // Entries past max_tests are dropped before they are checked, so a malformed entry beyond the
    // limit raises nothing.
    if (kept.size() == static_cast<std::size_t>(max_tests)) break;
    if (!entry.is_object())
      throw Error("Generated test case is not a JSON object: " + entry.dump());
    TestCase test_case;
    // kept.size() equals the entry's position here, because any earlier non-object entry would
    // already have raised.
    FromJson(entry, test_case, JsonPath("answer").Index(kept.size()));
    kept.push_back(std::move(test_case));
  }
  co_return kept;
}

Task<std::vector<TestCase>> Generate(AiContext ai, Log& log, const PageData& page_data,
                                     int max_tests, std::optional<std::string> custom_prompt) {
  // The fixed test type goes both into the prompt and onto every case.
  const std::string test_type = "positive";
  const std::optional<std::string>& img_b64 = page_data.screenshot;
  const std::optional<std::string>& url = page_data.url;
  ai.progress.Activity("classifying the page");
  Print("Classifying website and page type...", &log, GENERATION_AGENT);
  // Classification must finish first, because its two types are part of the generation prompt.
  auto [website_type, page_type] = co_await ClassifyWebsiteAndPage(ai, img_b64, custom_prompt);
  Print("Website type: " + website_type, &log, GENERATION_AGENT);
  Print("Page type: " + page_type, &log, GENERATION_AGENT);
  ai.progress.Activity("writing test cases");
  std::vector<TestCase> test_cases = co_await GenerateGuided(ai, img_b64,
                                                             {.url = url,
                                                              .website_type = website_type,
                                                              .page_type = page_type,
                                                              .test_type = test_type,
                                                              .num_tests = max_tests,
                                                              .manager_prompt = custom_prompt});
  // One TestCaseIds spans the whole set, so repeated identifiers within this generation get "_1",
  // "_2" suffixes.
  TestCaseIds ids;
  for (TestCase& test_case : test_cases) {
    ids.Assign(test_case);
    test_case.Set("key", NewShortId());
    // A page without a url stores an explicit null.
    test_case.Set("url", url ? ordered_json(*url) : ordered_json(nullptr));
    test_case.Set("website_type", website_type);
    test_case.Set("page_type", page_type);
    test_case.Set("test_type", test_type);
  }
  co_return test_cases;
}

}  // namespace vantrel
