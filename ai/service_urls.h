// Base addresses of the AI services, each redirectable by the environment
// variable that the services' own SDKs read (tests and compatible servers).
#pragma once

#include <string>

namespace vantrel {

// getenv(env_name) when set and not empty, else default_url; without a
// trailing slash.
std::string ServiceBaseUrl(const char* env_name, const std::string& default_url);

std::string AnthropicBaseUrl();
std::string OpenAIBaseUrl();
// OPENAI_BASE_URL names another server than OpenAI's own (a local one).
bool OpenAIBaseUrlOverridden();
std::string GeminiBaseUrl();
// The Vertex AI host of a location ("global" has no regional prefix).
std::string VertexBaseUrl(const std::string& location);
// Where the access token is requested: GOOGLE_OAUTH_TOKEN_URL when set,
// else the key file's token URI.
std::string TokenRequestUrl(const std::string& token_uri);

}  // namespace vantrel
