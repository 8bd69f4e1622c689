// Anthropic Messages API.
#include "ai/provider.h"
#include "ai/service_reply.h"

namespace vantrel {
namespace {

constexpr long long kDefaultMaxTokens = 4096;
constexpr const char* kService = "Anthropic";

bool IsRetryable(long status) {
  return status == 408 || status == 409 || status == 429 || status >= 500;
}

ordered_json Body(const std::string& model, const Prompt& prompt, const ModelConfig& config) {
  ordered_json content = ordered_json::array();
  if (prompt.text) content.push_back({{"type", "text"}, {"text", *prompt.text}});
  for (const auto& image : prompt.images) {
    content.push_back(
        {{"type", "image"},
         {"source", {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.data}}}});
  }
  ordered_json body;
  body["model"] = model;
  body["max_tokens"] = config.max_tokens.value_or(kDefaultMaxTokens);
  body["messages"] = ordered_json::array({{{"role", "user"}, {"content", content}}});
  if (config.temperature) body["temperature"] = *config.temperature;
  return body;
}

ProviderAnswer ReadAnswer(const ordered_json& body) {
  ProviderAnswer answer;
  const auto content = body.find("content");
  if (content != body.end() && content->is_array() && !content->empty()) {
    const ordered_json& first = content->front();
    if (first.is_object() && first.contains("text") && first["text"].is_string()) {
      answer.text = first["text"].get<std::string>();
    }
  }
  answer.usage = ReadTokenUsage(body, "usage", "input_tokens", "output_tokens");
  return answer;
}

class AnthropicProvider : public Provider {
 public:
  AnthropicProvider(std::string api_key, std::string model, std::string base_url)
      : api_key_(std::move(api_key)), model_(std::move(model)), url_(base_url + "/v1/messages") {}

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const ModelConfig& config) override {
    HttpRequest request;
    request.url = url_;
    request.headers = {{"x-api-key", api_key_},
                       {"anthropic-version", "2023-06-01"},
                       {"content-type", "application/json"}};
    request.body = Body(model_, prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    CheckCredentials(response, kService, api_key_);
    if (IsRetryable(response.status)) {
      throw RetryCall(static_cast<int>(response.status), RetryAfterSeconds(response));
    }
    if (!IsSuccess(response)) co_return std::nullopt;
    co_return ReadAnswer(ParseAnswerBody(response, kService));
  }

  MissingUsage missing_usage() const override { return MissingUsage::kFailedCall; }

 private:
  std::string api_key_;
  std::string model_;
  std::string url_;
};

}  // namespace

std::unique_ptr<Provider> MakeAnthropicProvider(std::string api_key, std::string model,
                                                std::string base_url) {
  return std::make_unique<AnthropicProvider>(std::move(api_key), std::move(model),
                                             std::move(base_url));
}

}  // namespace vantrel
