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

// What every feedback prompt of a run carries: the run's prompts as blocks
// and the page as text.
struct PromptPage {
  std::string custom_prompt;
  std::string global_prompt;
  std::string elements;   // "Page Elements:\n<lines>\n"
  std::string page_text;  // "Page Text:\n<text>\n"
  std::string url;
};

std::string GeneralPanel(const PromptPage& page, int panel_size);

// persona_json_data: the persona's whole record.
std::string CustomPersonaFeedback(const PromptPage& page, const ordered_json& persona_json_data);

}  // namespace vantrel::feedback
