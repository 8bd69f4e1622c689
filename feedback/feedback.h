// The persona-feedback phase: a general panel of AI-invented users and every
// custom persona of the run look at the captured page and give scored,
// first-person feedback, merged into feedback.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "page/page_data.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel::feedback {

inline constexpr int DEFAULT_GENERAL_FEEDBACK = 3;
inline constexpr const char* GENERAL_KEY = "GENERAL";
inline constexpr int MAX_FEEDBACK_IN_FLIGHT = 20;
inline constexpr const char* FEEDBACK_FILE = "feedback.json";
// The picture of a panel persona whose answer names none.
inline constexpr const char* PANEL_DEFAULT_IMAGE = "images/sharon.jpg";

// Sends the panel prompt (num_feedback personas; 0: no panel) and one prompt
// per custom persona, at most MAX_FEEDBACK_IN_FLIGHT at a time, and writes
// out_dir/feedback.json: the panel's answer whose user_persona_feedback
// holds the panel's entries and then the custom personas' in list order
// (only the custom entries when the panel did not run or failed). A failed
// prompt leaves its personas out, is logged, and is counted in the record's
// failed_feedback_requests (present only then); when every prompt failed,
// raises "all <n> feedback requests failed: <reason>" and writes nothing.
// Stamps feedback_time into an existing meta.json.
struct FeedbackOptions {
  int num_feedback = DEFAULT_GENERAL_FEEDBACK;
  std::vector<ordered_json> custom_personas;
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
  AiContext ai;
};
Task<void> RunFeedback(PageData page_data, std::filesystem::path out_dir, FeedbackOptions options,
                       Log* log);

}  // namespace vantrel::feedback
