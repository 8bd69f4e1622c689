// The two prompts of test generation: classifying the website and page from
// a screenshot, and writing a prioritised suite of test cases for them. The
// manager prompt is the run's custom prompt; it overrides the instructions.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

std::string WebsiteClassificationPrompt(const std::optional<std::string>& manager_prompt);

// What a suite is written for: the page (its URL, its classification), the
// kind and number of tests, the manager prompt.
struct SuiteRequest {
  std::optional<std::string> url;
  std::string website_type;
  std::string page_type;
  std::string test_type = "positive";
  int num_tests = 0;  // GenerateGuided reads 0 as its default
  std::optional<std::string> manager_prompt;
};

std::string TestGenerationPrompt(const SuiteRequest& suite);

}  // namespace vantrel
