// Asks the AI whether a viewport screenshot still shows a loading page and
// how long to wait before looking again. Used by the capture of a URL.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "ai/ai_context.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr std::chrono::duration<double> LOADING_DEFAULT_WAIT{0.25};
inline constexpr std::chrono::duration<double> LOADING_MIN_WAIT{0.1};
inline constexpr std::chrono::duration<double> LOADING_MAX_WAIT{3.0};

// The AI's answer, made usable.
struct LoadingAnswer {
  bool is_loading = false;  // only a JSON true counts
  std::string reason;       // the answer's reason as text, or "No reason provided."
  std::chrono::duration<double> wait_time = LOADING_DEFAULT_WAIT;  // within [0.1, 3.0] s
};

// The answer; nothing when the check failed (no answer, or one without
// is_loading), after a warning that names the reason. Never raises.
Task<std::optional<LoadingAnswer>> CheckLoading(AiContext ai, std::string screenshot,
                                                Log& log = Log::Silent());

// The wait an answer's wait_time value asks for (seconds as a number, a
// number written as text, or anything else), within [0.1, 3.0] s.
std::chrono::duration<double> LoadingWaitTime(const ordered_json* wait_time);

}  // namespace vantrel
