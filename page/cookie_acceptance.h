// Dismisses a cookie consent banner: the AI looks at a viewport screenshot
// and writes a script that clicks the accepting button; when the script
// fails in the page, a fixed list of likely accept buttons is tried.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "browser/page_session.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// Tried in this order, COOKIE_SELECTOR_TIMEOUT each, until one click succeeds.
inline const std::vector<std::string> COOKIE_ACCEPT_SELECTORS = {
    R"(button[id*="accept" i])", R"(button[class*="accept" i])", R"(button:has-text("Accept"))",
    R"(button:has-text("Allow"))", R"([aria-label*="accept" i])"};
inline constexpr std::chrono::milliseconds COOKIE_SELECTOR_TIMEOUT = std::chrono::seconds(1);

// Never raises: a bad answer or any failure is logged, with a warning that
// the acceptance was skipped and why, and the page is left as it is.
Task<void> AcceptCookies(AiContext ai, PageSession& page, std::string screenshot,
                         Log& log = Log::Silent());

}  // namespace vantrel
