// What the client asks of one AI service: send one prompt, read the answer
// and its usage, and classify the service's error statuses. Implementations
// build their service's real wire request; they hold no per-call state.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/client.h"

namespace vantrel {

struct PromptImage {
  std::string media_type;  // read from the image bytes
  std::string data;        // base64
};

struct Prompt {
  std::optional<std::string> text;
  std::vector<PromptImage> images;
};

// The usage object body[usage_key] with its two counts (0 when missing);
// nothing when the body has no such object. Each service names them its way.
std::optional<TokenUsage> ReadTokenUsage(const ordered_json& body, const char* usage_key,
                                         const char* input_key, const char* output_key);

// Which counter an answer without usage moves.
enum class MissingUsage { kFailedCall, kNoUsage };

class Provider {
 public:
  virtual ~Provider() = default;
  // Nothing when the service ended the call without an answer object.
  // Raises RetryCall for the retryable statuses and Error for failures.
  virtual Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                                   const ModelConfig& config) = 0;
  virtual MissingUsage missing_usage() const = 0;
};

// Anthropic Messages at base_url + "/v1/messages".
std::unique_ptr<Provider> MakeAnthropicProvider(std::string api_key, std::string model,
                                                std::string base_url);
// OpenAI chat completions at base_url + "/chat/completions".
std::unique_ptr<Provider> MakeOpenAIProvider(std::string api_key, std::string model,
                                             std::string base_url);
// Azure OpenAI chat completions on a deployment.
std::unique_ptr<Provider> MakeAzureOpenAIProvider(std::string api_key, std::string model,
                                                  const AzureConfig& azure);
// Gemini generateContent with an API key.
std::unique_ptr<Provider> MakeGeminiProvider(std::string api_key, std::string model,
                                             std::string base_url);
// Vertex AI generateContent with an access token from the service account,
// at the location that VertexLocation gives for the model.
std::unique_ptr<Provider> MakeVertexProvider(ServiceAccount creds, std::string project,
                                             std::string model);
// "us-central1" for preview models, else "global".
std::string VertexLocation(const std::string& model);

}  // namespace vantrel
