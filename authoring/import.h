// Import: turns test cases that people wrote in their own words (free text,
// or JSON of any shape) into TestCase records, one AI request per text
// through the import.md prompt template, up to 20 requests at once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* IMPORT_TEMPLATE = "import.md";
inline constexpr int MAX_IMPORTS_IN_FLIGHT = 20;

// The text sent for one element of an input list: a string as it is,
// anything else as its one-line JSON text (", " and ": ", non-ASCII kept).
std::string ImportText(const ordered_json& element);

// What every imported test case shares: the keys it gets (they replace the
// AI's) and the run's prompts.
struct ImportOptions {
  ordered_json metadata = ordered_json::object();
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
  AiContext ai;
};

// One TestCase for test_case_text (prompt_template is the template's text).
// Raises "Invalid test case text provided for import." for an empty text
// and "AI failed to generate a valid test case." for an unusable answer.
// The steps are stored as text.
Task<TestCase> ImportTestCase(std::string prompt_template, std::string test_case_text,
                              const ImportOptions& options, Log& log);

// The TestCases of test_cases_text in input order. Progress lines
// "<k> / <n> - success" come in completion order; the first failure stops
// every conversion not yet sent and is raised once those in flight ended.
Task<std::vector<TestCase>> Import(std::filesystem::path prompt_path,
                                   std::vector<std::string> test_cases_text, ImportOptions options,
                                   Log& log);

}  // namespace vantrel
