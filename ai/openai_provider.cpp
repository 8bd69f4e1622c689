// OpenAI chat completions, also on an Azure OpenAI deployment: the same body
// and answer, with another address and key header.
#include "ai/provider.h"
#include "ai/service_reply.h"

namespace vantrel {
namespace {

// OpenAI answers 404 code "model_not_found"; local servers (Ollama, vLLM)
// answer 404 with a message naming the model.
bool ModelMissing(const ServiceWords& words) {
  // Only a 404 can mean a missing model; other statuses go on to the other checks.
  if (words.status != 404) return false;
  // The message test is loose: any 404 whose message contains "model" counts.
  return words.code == "model_not_found" || words.message.find("model") != std::string::npos;
}

// Builds one user message whose content holds the text and then each image as a data URL. A PNG
// becomes "data:image/png;base64," followed by its data.
ordered_json Body(const std::string& model, const Prompt& prompt, const ModelOptions& config) {
  ordered_json content = ordered_json::array();
  // With no text the content holds only images; with neither, it is an empty list.
  if (prompt.text) content.push_back({{"type", "text"}, {"text", *prompt.text}});
  for (const auto& image : prompt.images) {
    content.push_back(
        {{"type", "image_url"},
         {"image_url", {{"url", "data:" + image.media_type + ";base64," + image.data}}}});
  }
  ordered_json body;
  body["model"] = model;
  body["messages"] = ordered_json::array({{{"role", "user"}, {"content", content}}});
  // Reasoning models refuse max_tokens and any temperature but their own.
  if (config.temperature && !config.reasoning_model) body["temperature"] = *config.temperature;
  // The same limit goes under max_completion_tokens for reasoning models and under max_tokens for
  // the others.
  if (config.max_tokens)
    body[config.reasoning_model ? "max_completion_tokens" : "max_tokens"] = *config.max_tokens;
  return body;
}

// Reads only the first choice. A shape it does not expect leaves text unset rather than throwing.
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
    // value() defaults to null, so a missing finish_reason never counts as cut short.
    if (first.is_object() && first.value("finish_reason", ordered_json()) == "length")
      answer.cut_short = "length";
  }
  // Usage is read even when choices is absent or empty.
  answer.usage = ReadTokenUsage(body, "usage", "prompt_tokens", "completion_tokens");
  return answer;
}

// One class serves both OpenAI and Azure OpenAI. They differ only in the URL, the key header and
// whether a model list exists.
class ChatCompletionsProvider : public Provider {
 public:
  // models_url empty: the service has no model list.
  ChatCompletionsProvider(std::string service, std::string url, std::string models_url,
                          HttpHeader key_header, std::string api_key)
      : service_(std::move(service)),
        url_(std::move(url)),
        models_url_(std::move(models_url)),
        key_header_(std::move(key_header)),
        api_key_(std::move(api_key)) {}

  const std::string& service() const override { return service_; }

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const std::string& model,
                                           const ModelOptions& config) override {
    HttpRequest request;
    request.url = url_;
    request.headers = {key_header_, {"content-type", "application/json"}};
    request.body = Body(model, prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    // Server errors and unprocessable entities are overloads; 429 a rate limit.
    CheckCredentials(response, service_, api_key_);
    // Both cases are passed on as 503, so the request loop shows them as service errors rather
    // than rate limits.
    if (response.status >= 500 || response.status == 422)
      RaiseRetry(response, 503, service_, api_key_);
    if (response.status == 429) RaiseRetry(response, 429, service_, api_key_);
    if (!IsSuccess(response))
      RaiseRefusal(response, service_, api_key_, models_url_.empty() ? nullptr : ModelMissing);
    co_return ReadAnswer(ParseAnswerBody(response, service_));
  }

  Task<std::vector<ListedModel>> ListModels(HttpClient& http) override {
    // Azure is built with an empty models_url_, so it always takes this path.
    if (models_url_.empty()) throw Error(service_ + " has no model list.");
    HttpRequest request;
    request.method = "GET";
    request.url = models_url_;
    request.headers = {key_header_};
    HttpResponse response = co_await http.Send(std::move(request));
    CheckCredentials(response, service_, api_key_);
    if (!IsSuccess(response)) RaiseRefusal(response, service_, api_key_);
    const ordered_json body = ParseAnswerBody(response, service_);
    const auto data = body.find("data");
    if (data == body.end() || !data->is_array())
      throw Error(service_ + "'s model list has no \"data\" list.");
    std::vector<ListedModel> models;
    for (const auto& entry : *data) {
      // Entries without a string id are skipped silently.
      if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
      const auto created = entry.find("created");
      models.push_back(
          {entry["id"].get<std::string>(),
           created != entry.end() && created->is_number_integer() ? created->get<long long>() : 0});
    }
    co_return models;
  }

  // For this service, an answer without usage moves the failed-call counter.
  MissingUsage missing_usage() const override { return MissingUsage::kFailedCall; }

 private:
  std::string service_;
  std::string url_;
  std::string models_url_;
  HttpHeader key_header_;
  std::string api_key_;
};

}  // namespace

// base_url is used as given: "B" gives "B/chat/completions" and "B/models".
std::unique_ptr<Provider> MakeOpenAIProvider(std::string api_key, std::string base_url) {
  return std::make_unique<ChatCompletionsProvider>(
      "OpenAI", base_url + "/chat/completions", base_url + "/models",
      HttpHeader{"Authorization", "Bearer " + api_key}, api_key);
}

// Trailing slashes are stripped so the path joins with exactly one. Endpoint "E//", deployment "d"
// and version "v" give "E/openai/deployments/d/chat/completions?api-version=v". A missing endpoint
// or version becomes empty text.
std::unique_ptr<Provider> MakeAzureOpenAIProvider(std::string api_key, const AzureOptions& azure) {
  std::string endpoint = azure.endpoint.value_or("");
  while (!endpoint.empty() && endpoint.back() == '/') endpoint.pop_back();
  std::string url = endpoint + "/openai/deployments/" + azure.deployment +
                    "/chat/completions?api-version=" + azure.api_version.value_or("");
  return std::make_unique<ChatCompletionsProvider>("Azure OpenAI", std::move(url), "",
                                                   HttpHeader{"api-key", api_key}, api_key);
}

}  // namespace vantrel
