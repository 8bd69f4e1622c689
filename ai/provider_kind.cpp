/*
 * Gives each provider kind its lowercase name, the same names the model catalog uses as its
 * service keys.
 */
#include "ai/provider_kind.h"

namespace vantrel {

std::string ProviderKindName(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::kAnthropic:
      return "anthropic";
    case ProviderKind::kAzureOpenAI:
      return "azure_openai";
    case ProviderKind::kGemini:
      return "gemini";
    case ProviderKind::kOpenAI:
      return "openai";
  }
  return "unknown";
}

}  // namespace vantrel
