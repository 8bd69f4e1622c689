// OpenAI chat completions, also on an Azure OpenAI deployment: the same body
// and answer, with another address and key header.
#include "ai/provider.h"
#include "ai/service_reply.h"

namespace vantrel {
namespace {

ordered_json Body(const std::string& model, const Prompt& prompt, const ModelConfig& config) {
  ordered_json content = ordered_json::array();
  if (prompt.text) content.push_back({{"type", "text"}, {"text", *prompt.text}});
  for (const auto& image : prompt.images) {
    content.push_back(
        {{"type", "image_url"},
         {"image_url", {{"url", "data:" + image.media_type + ";base64," + image.data}}}});
  }
  ordered_json body;
  body["model"] = model;
  body["messages"] = ordered_json::array({{{"role", "user"}, {"content", content}}});
  if (config.temperature) body["temperature"] = *config.temperature;
  if (config.max_tokens) body["max_tokens"] = *config.max_tokens;
  return body;
}

ProviderAnswer ReadAnswer(const ordered_json& body) {
  ProviderAnswer answer;
  const auto choices = body.find("choices");
  if (choices != body.end() && choices->is_array() && !choices->empty()) {
    const ordered_json& first = choices->front();
    if (first.is_object() && first.contains("message") && first["message"].is_object()) {
      const ordered_json& message = first["message"];
      if (message.contains("content") && message["content"].is_string()) {
        answer.text = message["content"].get<std::string>();
      }
    }
  }
  answer.usage = ReadTokenUsage(body, "usage", "prompt_tokens", "completion_tokens");
  return answer;
}

class ChatCompletionsProvider : public Provider {
 public:
  ChatCompletionsProvider(std::string service, std::string url, HttpHeader key_header,
                          std::string api_key, std::string model)
      : service_(std::move(service)),
        url_(std::move(url)),
        key_header_(std::move(key_header)),
        api_key_(std::move(api_key)),
        model_(std::move(model)) {}

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const ModelConfig& config) override {
    HttpRequest request;
    request.url = url_;
    request.headers = {key_header_, {"content-type", "application/json"}};
    request.body = Body(model_, prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    // Server errors and unprocessable entities are overloads; 429 a rate limit.
    CheckCredentials(response, service_, api_key_);
    if (response.status >= 500 || response.status == 422)
      throw RetryCall(503, RetryAfterSeconds(response));
    if (response.status == 429) throw RetryCall(429, RetryAfterSeconds(response));
    if (!IsSuccess(response)) RaiseCallFailure(response, service_, api_key_);
    co_return ReadAnswer(ParseAnswerBody(response, service_));
  }

  MissingUsage missing_usage() const override { return MissingUsage::kFailedCall; }

 private:
  std::string service_;
  std::string url_;
  HttpHeader key_header_;
  std::string api_key_;
  std::string model_;
};

}  // namespace

std::unique_ptr<Provider> MakeOpenAIProvider(std::string api_key, std::string model,
                                             std::string base_url) {
  return std::make_unique<ChatCompletionsProvider>("OpenAI", base_url + "/chat/completions",
                                                   HttpHeader{"Authorization", "Bearer " + api_key},
                                                   api_key, std::move(model));
}

std::unique_ptr<Provider> MakeAzureOpenAIProvider(std::string api_key, std::string model,
                                                  const AzureConfig& azure) {
  std::string endpoint = azure.endpoint.value_or("");
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  std::string url = endpoint + "/openai/deployments/" + azure.deployment +
                    "/chat/completions?api-version=" + azure.api_version.value_or("");
  return std::make_unique<ChatCompletionsProvider>(
      "Azure OpenAI", std::move(url), HttpHeader{"api-key", api_key}, api_key, std::move(model));
}

}  // namespace vantrel
