// The prompt texts of the issue checker around the audits: the manager
// block, the audit answer format, page-type detection, deduplication and the
// executive summary.
#pragma once

#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

// Empty for no or an empty manager text; otherwise a block telling the model
// that its manager's words override the instructions above.
std::string ManagerPrompt(const std::optional<std::string>& text);

// The answer format appended to every audit text, after the manager block.
std::string JsonInstructions();

// Asks which of the page kinds the screenshot shows; the manager block is
// appended.
std::string DetectPageTypesPrompt(const std::optional<std::string>& manager_prompt);

// issues_data: the array of issue descriptions sent for analysis.
std::string DeduplicationPrompt(const ordered_json& issues_data,
                                const std::optional<std::string>& manager_prompt);
std::string ExecutiveSummaryPrompt(const ordered_json& issues_data,
                                   const std::optional<std::string>& manager_prompt);

// JSON with an indent of 2 for data embedded in prompts: non-ASCII kept,
// invalid UTF-8 replaced rather than failing the prompt.
std::string IndentedPromptJson(const ordered_json& value);

}  // namespace vantrel
