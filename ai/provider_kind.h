// The four kinds of AI service a client can use (its `key_type_used`).
#pragma once

#include <string>

namespace vantrel {

enum class ProviderKind { kAnthropic, kAzureOpenAI, kGemini, kOpenAI };

// "anthropic", "azure_openai", "gemini", "openai".
std::string ProviderKindName(ProviderKind kind);

}  // namespace vantrel
