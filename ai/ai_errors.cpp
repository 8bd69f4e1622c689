/*
 * Constructors of the AI call errors. Each passes a fixed, general message to Error and keeps the
 * specifics (status, wait, service text or cause) in its own fields.
 */
#include "ai/ai_errors.h"

namespace vantrel {

RetryCall::RetryCall(int code, std::optional<std::chrono::milliseconds> retry_after,
                     std::string words)
    : Error("AI resource unavailable, please retry."),
      code_(code),
      retry_after_(retry_after),
      words_(std::move(words)) {}

CallError::CallError(std::string cause, std::string whole_cause)
    : Error("LLM client call error."),
      cause_(std::move(cause)),
      whole_cause_(std::move(whole_cause)) {}

}  // namespace vantrel
