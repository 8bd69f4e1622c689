// The request layer: the one way to send a prompt (text and up to two base64
// screenshots) to the AI client of the context (ai/ai_context.h). It retries passing service
// errors with an exponential back-off and unreadable or incomplete JSON at once (no wait
// mends an answer), up to num_retries times either way, waits asynchronously
// (other requests in flight go on; the waiting request keeps whatever slot
// its caller holds), reads the answer leniently as JSON and, unless asked
// otherwise, never fails: a request that cannot be completed yields nothing.
// The exceptions are a refused credential (AuthenticationError) and a spent
// token budget (TokenBudgetExhausted, checked before every attempt), which
// always propagate at once. Every request and attempt is counted in the
// context's usage ledger (ai/usage_ledger.h). A service's Retry-After
// replaces the back-off's wait, up to the longest wait of the back-off; the
// waits pass on the context's retry clock.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "support/errors.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

class JsonError : public Error {
 public:
  JsonError();
};

struct RequestOptions {
  int num_retries = 5;
  // Pass unexpected failures on instead of logging them.
  bool should_raise = false;
  Log* log = &Log::Silent();
  // When the request yields nothing, receives why (a phase counts its failed
  // requests and reports the first reason); left alone when it answers.
  std::string* failure = nullptr;
  // The keys the prompt asks the answer for (RequestJson only). A JSON answer
  // that lacks one (a null counts as missing) is unusable and retried like
  // one that is not JSON: an object is checked itself, a list by its first
  // item (an empty list passes), any other value fails.
  std::vector<std::string> required_keys;
};

// The answer read leniently as JSON, or nothing. Raises for num_retries < 1,
// whatever should_raise says.
Task<std::optional<ordered_json>> RequestJson(
    AiContext ai, std::optional<std::string> text_prompt,
    std::optional<std::string> base64_image1 = std::nullopt,
    std::optional<std::string> base64_image2 = std::nullopt, RequestOptions options = {});

// The answer text as the service gave it, or nothing; raises as RequestJson.
Task<std::optional<std::string>> RequestText(
    AiContext ai, std::optional<std::string> text_prompt,
    std::optional<std::string> base64_image1 = std::nullopt,
    std::optional<std::string> base64_image2 = std::nullopt, RequestOptions options = {});

// The answer read as JSON when it is an object holding
// options.required_keys; nothing when the request yields nothing or the
// answer is some other value (options.failure, when given, then receives
// why). Never raises for the answer itself (the request's own rules apply).
Task<std::optional<ordered_json>> RequestObject(AiContext ai, std::string prompt,
                                                std::optional<std::string> base64_image,
                                                RequestOptions options = {});

// What makes value unusable for a prompt that asks for required_keys (see
// RequestOptions), or nothing when it is usable.
std::optional<std::string> MissingKeys(const ordered_json& value,
                                       const std::vector<std::string>& required_keys);

// The JSON value of an answer, nothing for an absent or empty text; text
// without JSON gives an empty text value. Raises JsonError when the repair
// fails.
std::optional<ordered_json> ToJson(const std::optional<std::string>& content,
                                   Log& log = Log::Silent());

// The wait before retry n: 2^n seconds plus a uniform jitter in [-n, n] seconds.
std::chrono::milliseconds RetryBackoff(int n);

}  // namespace vantrel
