// Setup scripts: a short list of natural-language steps (with the input
// parameters they refer to) that brings the browser into the state a test
// needs. Given as free text, which the AI converts, or as a JSON file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ai/ai_context.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// An object whose "steps" and "expected_test_input_parameters" are lists
// (their elements are checked later, by the executor).
bool IsValidSetupScript(const ordered_json& script);

// The prompt wins over the file; nothing when neither is given. Raises
// "Setup script was loaded but not valid: <path>" for an invalid file.
Task<std::optional<ordered_json>> Prepare(AiContext ai, std::optional<std::string> prompt,
                                          std::optional<std::filesystem::path> file_path,
                                          std::optional<std::string> custom_prompt,
                                          std::optional<std::string> global_prompt,
                                          Log& log = Log::Silent());

// The AI's script for setup_prompt, unchanged; nothing for no prompt.
// Raises "Setup prompt conversion failed." when the answer is no script.
Task<std::optional<ordered_json>> Convert(AiContext ai, std::optional<std::string> setup_prompt,
                                          std::optional<std::string> custom_prompt,
                                          std::optional<std::string> global_prompt,
                                          Log& log = Log::Silent());

std::string SetupScriptPrompt(const std::string& description,
                              const std::optional<std::string>& custom_prompt,
                              const std::optional<std::string>& global_prompt);

}  // namespace vantrel
