/*
 * Hands out the context of a command's AI work, and only once its client exists.
 */
#include "ai/ai_services.h"

namespace vantrel {

AiContext AiServices::ContextFor(Progress& progress) {
  if (!client) throw Error("AI Engine client not initialized.");
  return {*client, ledger, progress, retry_clock};
}

}  // namespace vantrel
