/*
 * Asks the AI whether a screenshot shows a page that is still loading, using a fixed prompt, and
 * turns its JSON answer into a LoadingAnswer. CheckLoading sends the prompt and the picture
 * through RequestObject and requires an is_loading key. It reads reason and wait_time leniently,
 * passing the wait through LoadingWaitTime. Any failure except CommandStopped is logged and warned
 * about, and the function then returns no answer.
 */
#include "page/loading_check.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_errors.h"
#include "ai/request.h"
#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

std::string LoadingPrompt() {
  return "You are a browser automation agent looking at a screenshot of a web page. Decide whether "
         "the page is still loading or whether its main content is ready for interaction.\n"
         "The page is loading when a full-page overlay, a spinner or a progress indicator is "
         "visible, or when the central content area is obscured or empty.\n"
         "The page is ready when the main navigation and the primary content are visible and not "
         "covered by overlays, even if minor elements such as ads or side widgets are still "
         "loading.\n"
         "Estimate from the visual cues how many seconds to wait before checking again; without "
         "cues use the default of 0.25. The wait must lie in the range [0.1 .. 3.0].\n"
         "Answer with JSON only, in this shape:\n"
         "{\"is_loading\": true or false, \"reason\": \"short explanation of the visual cues\", "
         "\"wait_time\": seconds to wait before checking again, as a number}";
}

}  // namespace

// A missing value, one that reads as no number, or NaN gives the default of 0.25 s; anything else
// is clamped, so 5 becomes 3.0 s and 0.02 becomes 0.1 s.
std::chrono::duration<double> LoadingWaitTime(const ordered_json* wait_time) {
  std::optional<double> seconds;
  if (wait_time != nullptr) seconds = NumberOf(*wait_time, NumberLeniency::kTrimmed);
  if (!seconds || std::isnan(*seconds)) return LOADING_DEFAULT_WAIT;
  return std::clamp(std::chrono::duration<double>(*seconds), LOADING_MIN_WAIT, LOADING_MAX_WAIT);
}

Task<std::optional<LoadingAnswer>> CheckLoading(AiContext ai, std::string screenshot, Log& log) {
  try {
    log.Write("Attempting to check if the page is still loading...");
    std::string why_nothing;
    std::optional<ordered_json> answer = co_await RequestObject(
        ai, LoadingPrompt(), std::move(screenshot), {.log = &log, .failure = &why_nothing});
    // why_nothing is the failure text handed to RequestObject to fill, so the error carries its
    // reason into the catch below.
    if (!answer) throw Error(why_nothing);
    if (!answer->contains("is_loading")) {
      throw Error("The loading check's answer has no is_loading.");
    }
    const ordered_json& is_loading = (*answer)["is_loading"];
    auto reason = answer->find("reason");
    auto wait_time = answer->find("wait_time");
    // Only a JSON boolean true counts as loading, so the string "true" or the number 1 gives
    // false; a missing reason gets the fixed text.
    co_return LoadingAnswer{
        .is_loading = is_loading.is_boolean() && is_loading.get<bool>(),
        .reason = reason == answer->end() ? "No reason provided." : ValueText(*reason),
        .wait_time = LoadingWaitTime(wait_time == answer->end() ? nullptr : &*wait_time)};
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command, it is no skipped check
  } catch (const std::exception& failure) {
    log.Write("LLM failed to check if page is loading ... skipping check.");
    log.OnError({.exp = &failure, .trace_info = TraceOf(failure)});
    log.Warn(std::string("WARNING: Skipped the loading check: ") + failure.what());
  }
  co_return std::nullopt;
}

}  // namespace vantrel
