// Test generation from a captured page: the AI classifies the website and
// the page from the viewport screenshot, then writes a prioritised set of
// positive test cases for that kind of page ("dynamic checks").
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_context.h"
#include "authoring/generation_prompts.h"
#include "page/page_data.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr int DEFAULT_MAX_TESTS = 20;
inline constexpr int MAX_TESTS_CAP = 50;

// (website type, page type); "unknown" for whatever the answer lacks.
Task<std::pair<std::string, std::string>> ClassifyWebsiteAndPage(
    AiContext ai, std::optional<std::string> img_b64, std::optional<std::string> custom_prompt);

// The AI's test cases for the page of the screenshot, at most
// suite.num_tests (0 means 20) in its order. Raises "Invalid number of max
// tests to generate: <n>" for a negative number, "Failed to generate
// tests." when the answer is no list ("Failed to generate tests: the test
// generation request failed: <reason>" when the request gave none), and
// for a kept entry that is not an object.
Task<std::vector<TestCase>> GenerateGuided(AiContext ai, std::optional<std::string> img_b64,
                                           SuiteRequest suite);

// The generated TestCases: identifiers normalised, a fresh key, the page's
// url and the classification added; the AI's other keys unchanged.
Task<std::vector<TestCase>> Generate(AiContext ai, Log& log, const PageData& page_data,
                                     int max_tests = DEFAULT_MAX_TESTS,
                                     std::optional<std::string> custom_prompt = std::nullopt);

}  // namespace vantrel
