// Anthropic Messages API.
#include "ai/provider.h"
#include "ai/service_reply.h"

namespace vantrel {
namespace {

// Used as max_tokens when the options give none, since the Messages API needs an output limit.
constexpr long long DEFAULT_MAX_TOKENS = 4096;
const std::string SERVICE = "Anthropic";

bool IsRetryable(long status) {
  // Request time-out, conflict, rate limit and every 5xx status count as passing conditions to
  // retry.
  return status == 408 || status == 409 || status == 429 || status >= 500;
}

// A retired or unknown id: 404 not_found_error "model: <id>".
bool ModelMissing(const ServiceWords& words) {
  // Only a 404 whose error type is not_found_error and whose message starts with "model:" counts
  // as a missing model.
  return words.status == 404 && words.type == "not_found_error" &&
         words.message.starts_with("model:");
}

ordered_json Body(const std::string& model, const Prompt& prompt, const ModelOptions& config) {
  ordered_json content = ordered_json::array();
  // The text goes first, then each image as a base64 source in order, all in one user message.
  if (prompt.text) content.push_back({{"type", "text"}, {"text", *prompt.text}});
  for (const auto& image : prompt.images) {
    content.push_back(
        {{"type", "image"},
         {"source", {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.data}}}});
  }
  ordered_json body;
  body["model"] = model;
  body["max_tokens"] = config.max_tokens.value_or(DEFAULT_MAX_TOKENS);
  body["messages"] = ordered_json::array({{{"role", "user"}, {"content", content}}});
  // temperature is sent only when set; otherwise the service's default applies.
  if (config.temperature) body["temperature"] = *config.temperature;
  return body;
}

ProviderAnswer ReadAnswer(const ordered_json& body) {
  ProviderAnswer answer;
  const auto content = body.find("content");
  // Only the first content block is read. An empty or missing content, or a first block without
  // string text, leaves text unset.
  if (content != body.end() && content->is_array() && !content->empty()) {
    const ordered_json& first = content->front();
    if (first.is_object() && first.contains("text") && first["text"].is_string()) {
      answer.text = first["text"].get<std::string>();
    }
  }
  answer.usage = ReadTokenUsage(body, "usage", "input_tokens", "output_tokens");
  // A stop at the output limit marks the answer as cut short, so callers can tell a truncated
  // reply.
  if (body.value("stop_reason", ordered_json()) == "max_tokens") answer.cut_short = "max_tokens";
  return answer;
}

class AnthropicProvider : public Provider {
 public:
  AnthropicProvider(std::string api_key, std::string base_url)
      : api_key_(std::move(api_key)), base_url_(std::move(base_url)) {}

  const std::string& service() const override { return SERVICE; }

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const std::string& model,
                                           const ModelOptions& config) override {
    HttpRequest request;
    request.url = base_url_ + "/v1/messages";
    request.headers = Headers();
    request.headers.push_back({"content-type", "application/json"});
    request.body = Body(model, prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    // The checks run in order: credentials, then retryable status, then any other non-success. A
    // retryable status therefore never reaches RaiseRefusal.
    CheckCredentials(response, SERVICE, api_key_);
    if (IsRetryable(response.status))
      RaiseRetry(response, static_cast<int>(response.status), SERVICE, api_key_);
    if (!IsSuccess(response)) RaiseRefusal(response, SERVICE, api_key_, ModelMissing);
    co_return ReadAnswer(ParseAnswerBody(response, SERVICE));
  }

  Task<std::vector<ListedModel>> ListModels(HttpClient& http) override {
    HttpRequest request;
    request.method = "GET";
    // limit=1000 asks for the list in one page; no further pages are requested.
    request.url = base_url_ + "/v1/models?limit=1000";
    request.headers = Headers();
    HttpResponse response = co_await http.Send(std::move(request));
    CheckCredentials(response, SERVICE, api_key_);
    if (!IsSuccess(response)) RaiseRefusal(response, SERVICE, api_key_);
    const ordered_json body = ParseAnswerBody(response, SERVICE);
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array())
      throw Error(SERVICE + "'s model list has no \"data\" list.");
    std::vector<ListedModel> models;
    for (const auto& entry : *data) {
      // Entries without a string id are skipped rather than failing the whole list.
      if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
      // A missing created_at is passed to EpochSecondsOf as an empty string.
      models.push_back({entry["id"].get<std::string>(),
                        EpochSecondsOf(entry.value("created_at", std::string()))});
    }
    co_return models;
  }

  MissingUsage missing_usage() const override { return MissingUsage::kFailedCall; }

 private:
  std::vector<HttpHeader> Headers() const {
    // Every request carries the key in x-api-key and a fixed anthropic-version.
    return {{"x-api-key", api_key_}, {"anthropic-version", "2023-06-01"}};
  }

  std::string api_key_;
  std::string base_url_;
};

}  // namespace

std::unique_ptr<Provider> MakeAnthropicProvider(std::string api_key, std::string base_url) {
  return std::make_unique<AnthropicProvider>(std::move(api_key), std::move(base_url));
}

}  // namespace vantrel
