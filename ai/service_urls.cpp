/*
 * Picks each AI service's base URL from its environment variable or a built-in default, always
 * without trailing slashes.
 */
#include "ai/service_urls.h"

#include <cstdlib>

namespace vantrel {

std::string ServiceBaseUrl(const char* env_name, const std::string& default_url) {
  const char* value = std::getenv(env_name);
  // An empty variable counts as unset.
  std::string url = value != nullptr && *value != '\0' ? value : default_url;
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string AnthropicBaseUrl() {
  return ServiceBaseUrl("ANTHROPIC_BASE_URL", "https://api.anthropic.com");
}

namespace {
const std::string OPEN_AI_BASE_URL = "https://api.openai.com/v1";
}

std::string OpenAIBaseUrl() { return ServiceBaseUrl("OPENAI_BASE_URL", OPEN_AI_BASE_URL); }

// The comparison runs after trimming, so OPENAI_BASE_URL set to the default with a trailing slash
// is not an override.
bool OpenAIBaseUrlOverridden() { return OpenAIBaseUrl() != OPEN_AI_BASE_URL; }

std::string GeminiBaseUrl() {
  return ServiceBaseUrl("GOOGLE_GEMINI_BASE_URL", "https://generativelanguage.googleapis.com");
}

std::string VertexBaseUrl(const std::string& location) {
  std::string host = location == "global" ? "https://aiplatform.googleapis.com"
                                          : "https://" + location + "-aiplatform.googleapis.com";
  return ServiceBaseUrl("GOOGLE_VERTEX_BASE_URL", host);
}

std::string TokenRequestUrl(const std::string& token_uri) {
  return ServiceBaseUrl("GOOGLE_OAUTH_TOKEN_URL", token_uri);
}

}  // namespace vantrel
