#include "ai/ai_errors.h"

namespace vantrel {

RetryCall::RetryCall(int code, std::optional<std::chrono::milliseconds> retry_after)
    : Error("AI resource unavailable, please retry."), code_(code), retry_after_(retry_after) {}

CallError::CallError(std::string cause)
    : Error("LLM client call error."), cause_(std::move(cause)) {}

}  // namespace vantrel
