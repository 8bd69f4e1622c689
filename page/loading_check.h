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

// The answer {is_loading, reason, wait_time} with reason and wait_time made
// usable (wait_time a number of seconds in [0.1, 3.0]); nothing when the
// check failed, after a warning that names the reason. Never raises.
Task<std::optional<ordered_json>> CheckLoading(AiContext ai, std::string screenshot,
                                               Log& log = Log::Silent());

// The wait an answer's wait_time value asks for (seconds as a number, a
// number written as text, or anything else), within [0.1, 3.0] s.
std::chrono::duration<double> LoadingWaitTime(const ordered_json* wait_time);

}  // namespace vantrel
