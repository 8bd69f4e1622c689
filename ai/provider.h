// What the client asks of one AI service: send one prompt, read the answer
// and its usage, and classify the service's error statuses. Implementations
// build their service's real wire request; they hold no per-call state.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/client.h"
#include "ai/model_catalog.h"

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

// A model as a service's list endpoint gives it.
using ListedModel = ModelCatalog::Listed;

class Provider {
 public:
  virtual ~Provider() = default;
  // The service's name in messages ("Anthropic").
  virtual const std::string& service() const = 0;
  // Nothing when the service ended the call without an answer object.
  // Raises RetryCall for the retryable statuses, AuthenticationError for a
  // refused key, ModelNotFound when the service does not offer model,
  // ServiceRefusal for any other error answer and Error for other failures.
  virtual Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                                   const std::string& model,
                                                   const ModelOptions& config) = 0;
  // The models the service offers, from its list endpoint. Raises as Call,
  // and Error for a list it cannot read or a service without one.
  virtual Task<std::vector<ListedModel>> ListModels(HttpClient& http) = 0;
  virtual MissingUsage missing_usage() const = 0;
};

// Anthropic Messages at base_url + "/v1/messages".
std::unique_ptr<Provider> MakeAnthropicProvider(std::string api_key, std::string base_url);
// OpenAI chat completions at base_url + "/chat/completions".
std::unique_ptr<Provider> MakeOpenAIProvider(std::string api_key, std::string base_url);
// Azure OpenAI chat completions on a deployment (it has no model list).
std::unique_ptr<Provider> MakeAzureOpenAIProvider(std::string api_key, const AzureOptions& azure);
// Gemini generateContent with an API key.
std::unique_ptr<Provider> MakeGeminiProvider(std::string api_key, std::string base_url);
// Vertex AI generateContent with an access token from the service account,
// at the location that VertexLocation gives for the model (no model list).
std::unique_ptr<Provider> MakeVertexProvider(ServiceAccount creds, std::string project);
// "us-central1" for preview models, else "global".
std::string VertexLocation(const std::string& model);

// The seconds since the epoch of an RFC 3339 time ("2025-09-29T00:00:00Z");
// 0 when it cannot be read.
long long EpochSecondsOf(const std::string& rfc3339);

}  // namespace vantrel
