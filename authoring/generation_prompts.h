// The two prompts of test generation: classifying the website and page from
// a screenshot, and writing a prioritised suite of test cases for them. The
// manager prompt is the run's custom prompt; it overrides the instructions.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

std::string WebsiteClassificationPrompt(const std::optional<std::string>& manager_prompt);

std::string TestGenerationPrompt(int num_tests, const std::optional<std::string>& url,
                                 const std::string& website_type, const std::string& page_type,
                                 const std::string& test_type,
                                 const std::optional<std::string>& manager_prompt);

}  // namespace vantrel
