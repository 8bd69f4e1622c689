// Google Gemini generateContent, through the Gemini API with an API key or
// through Vertex AI with a service-account access token; one body and answer.
#include <variant>

#include "ai/access_token.h"
#include "ai/provider.h"
#include "ai/service_reply.h"
#include "ai/service_urls.h"

namespace vantrel {
namespace {

ordered_json Body(const Prompt& prompt, const ModelConfig& config) {
  ordered_json parts = ordered_json::array();
  if (prompt.text) parts.push_back({{"text", *prompt.text}});
  for (const auto& image : prompt.images) {
    parts.push_back({{"inline_data", {{"mime_type", image.media_type}, {"data", image.data}}}});
  }
  ordered_json body;
  body["contents"] = ordered_json::array({{{"role", "user"}, {"parts", parts}}});
  ordered_json generation = ordered_json::object();
  if (config.temperature) generation["temperature"] = *config.temperature;
  if (config.max_tokens) generation["maxOutputTokens"] = *config.max_tokens;
  if (!generation.empty()) body["generationConfig"] = generation;
  return body;
}

ProviderAnswer ReadAnswer(const ordered_json& body) {
  ProviderAnswer answer;
  const auto candidates = body.find("candidates");
  if (candidates != body.end() && candidates->is_array() && !candidates->empty()) {
    const ordered_json& content = candidates->front().value("content", ordered_json::object());
    const ordered_json parts =
        content.is_object() ? content.value("parts", ordered_json::array()) : ordered_json::array();
    std::string text;
    for (const auto& part : parts) {
      if (part.is_object() && part.contains("text") && part["text"].is_string()) {
        text += part["text"].get<std::string>();
      }
    }
    answer.text = std::move(text);
  }
  answer.usage = ReadTokenUsage(body, "usageMetadata", "promptTokenCount", "candidatesTokenCount");
  return answer;
}

class GeminiProvider : public Provider {
 public:
  // The Gemini API takes the key in a header, keeping it out of addresses.
  GeminiProvider(std::string url, std::string api_key)
      : url_(std::move(url)), auth_(std::move(api_key)) {}
  GeminiProvider(std::string url, ServiceAccount creds)
      : url_(std::move(url)), auth_(std::make_unique<AccessTokenSource>(std::move(creds))) {}

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const ModelConfig& config) override {
    HttpRequest request;
    request.url = url_;
    if (const auto* key = std::get_if<std::string>(&auth_)) {
      request.headers.push_back({"x-goog-api-key", *key});
    } else {
      std::string token = co_await std::get<1>(auth_)->Token(http);
      request.headers.push_back({"Authorization", "Bearer " + token});
    }
    request.headers.push_back({"content-type", "application/json"});
    request.body = Body(prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    const auto* key = std::get_if<std::string>(&auth_);
    CheckCredentials(response, "Gemini", key ? *key : "");
    if (response.status == 429 || response.status == 503) {
      throw RetryCall(static_cast<int>(response.status), RetryAfterSeconds(response));
    }
    if (!IsSuccess(response)) co_return std::nullopt;
    co_return ReadAnswer(ParseAnswerBody(response, "Gemini"));
  }

  MissingUsage missing_usage() const override { return MissingUsage::kNoUsage; }

 private:
  std::string url_;
  std::variant<std::string, std::unique_ptr<AccessTokenSource>> auth_;
};

}  // namespace

std::unique_ptr<Provider> MakeGeminiProvider(std::string api_key, std::string model,
                                             std::string base_url) {
  return std::make_unique<GeminiProvider>(base_url + "/v1/models/" + model + ":generateContent",
                                          std::move(api_key));
}

std::string VertexLocation(const std::string& model) {
  return model.find("preview") != std::string::npos ? "us-central1" : "global";
}

std::unique_ptr<Provider> MakeVertexProvider(ServiceAccount creds, std::string project,
                                             std::string model) {
  std::string location = VertexLocation(model);
  std::string url = VertexBaseUrl(location) + "/v1/projects/" + project + "/locations/" + location +
                    "/publishers/google/models/" + model + ":generateContent";
  return std::make_unique<GeminiProvider>(std::move(url), std::move(creds));
}

}  // namespace vantrel
