// The prompts of persona feedback: the general panel that invents the page's
// likely users and speaks for them, and one prompt per custom persona, with
// the shared blocks on dates and on the confidence and priority scales.
#pragma once

#include <string>

#include "support/json.h"

namespace vantrel::feedback {

// The current local date and time, the year they fall in, and how to judge
// time-based findings; ends with BugHint.
std::string ImportOverallHint();

// The confidence and priority scales, 0 to 10, one line per level.
std::string BugHint();

std::string GeneralPanel(const std::string& final_custom_prompt,
                         const std::string& final_global_prompt, const std::string& prompt_elements,
                         const std::string& prompt_page_text, const std::string& url,
                         int panel_size);

// persona_json_data: the persona's whole record.
std::string CustomPersonaFeedback(const std::string& final_custom_prompt,
                                  const std::string& final_global_prompt,
                                  const std::string& prompt_elements,
                                  const std::string& prompt_page_text, const std::string& url,
                                  const ordered_json& persona_json_data);

}  // namespace vantrel::feedback
