// Google Gemini generateContent, through the Gemini API with an API key or
// through Vertex AI with a service-account access token; one body and answer.
#include <algorithm>
#include <variant>

#include "ai/access_token.h"
#include "ai/provider.h"
#include "ai/service_reply.h"
#include "ai/service_urls.h"

namespace vantrel {
namespace {

// service() returns references to these, which live for the whole program.
const std::string GEMINI = "Gemini";
const std::string VERTEX = "Vertex AI";

// "models/x is not found for API version v1, or is not supported for
// generateContent": 404 NOT_FOUND.
bool ModelMissing(const ServiceWords& words) {
  // Both the 404 status and the NOT_FOUND type are needed; a bare 404 is refused as another error.
  return words.status == 404 && words.type == "NOT_FOUND";
}

ordered_json Body(const Prompt& prompt, const ModelOptions& config) {
  // The text part comes first, then the images in prompt order, all in a single user turn.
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
  // generationConfig is left out when neither value is set. Temperature 0.2 alone gives
  // {"temperature": 0.2}. reasoning_model is not read here.
  if (!generation.empty()) body["generationConfig"] = generation;
  return body;
}

ProviderAnswer ReadAnswer(const ordered_json& body) {
  ProviderAnswer answer;
  const auto candidates = body.find("candidates");
  // Only the first candidate is read. Without candidates the text stays unset, while with a
  // candidate and no text parts it is an empty string.
  if (candidates != body.end() && candidates->is_array() && !candidates->empty()) {
    const ordered_json& content = candidates->front().value("content", ordered_json::object());
    const ordered_json parts =
        content.is_object() ? content.value("parts", ordered_json::array()) : ordered_json::array();
    std::string text;
    for (const auto& part : parts) {
      // Text parts are joined in order without separators, and parts that are not text are
      // skipped.
      if (part.is_object() && part.contains("text") && part["text"].is_string()) {
        text += part["text"].get<std::string>();
      }
    }
    answer.text = std::move(text);
    if (candidates->front().value("finishReason", ordered_json()) == "MAX_TOKENS")
      answer.cut_short = "MAX_TOKENS";
  }
  // Usage is read whether or not a candidate came.
  answer.usage = ReadTokenUsage(body, "usageMetadata", "promptTokenCount", "candidatesTokenCount");
  return answer;
}

class GeminiProvider : public Provider {
 public:
  // The Gemini API takes the key in a header, keeping it out of addresses.
  GeminiProvider(std::string base_url, std::string api_key)
      : base_url_(std::move(base_url)), auth_(std::move(api_key)) {}
  // The Vertex form leaves base_url_ empty, and the key form leaves project_ empty; IsVertex tells
  // which is in use.
  GeminiProvider(ServiceAccount creds, std::string project)
      : project_(std::move(project)),
        auth_(std::make_unique<AccessTokenSource>(std::move(creds))) {}

  const std::string& service() const override { return IsVertex() ? VERTEX : GEMINI; }

  Task<std::optional<ProviderAnswer>> Call(HttpClient& http, const Prompt& prompt,
                                           const std::string& model,
                                           const ModelOptions& config) override {
    HttpRequest request;
    request.url = UrlFor(model);
    request.headers = co_await AuthHeaders(http);
    request.headers.push_back({"content-type", "application/json"});
    request.body = Body(prompt, config).dump();
    HttpResponse response = co_await http.Send(std::move(request));
    // Credentials are checked first, then 429 and 503 become retries. Other failures are refusals,
    // with ModelMissing telling a missing model apart.
    CheckCredentials(response, service(), Key());
    if (response.status == 429 || response.status == 503)
      RaiseRetry(response, static_cast<int>(response.status), service(), Key());
    if (!IsSuccess(response)) RaiseRefusal(response, service(), Key(), ModelMissing);
    co_return ReadAnswer(ParseAnswerBody(response, service()));
  }

  // The Gemini API's list, page by page; Vertex AI's publisher models have
  // no list that this client reads.
  Task<std::vector<ListedModel>> ListModels(HttpClient& http) override {
    // A plain Error, which TryListModels turns into the reason the list could not be read.
    if (IsVertex()) throw Error(VERTEX + " has no model list that the program reads.");
    std::vector<ListedModel> models;
    std::string page;
    // At most 20 pages of up to 1000 models each are read.
    for (int pages = 0; pages < 20; ++pages) {
      HttpRequest request;
      request.method = "GET";
      request.url =
          base_url_ + "/v1beta/models?pageSize=1000" + (page.empty() ? "" : "&pageToken=" + page);
      request.headers = co_await AuthHeaders(http);
      HttpResponse response = co_await http.Send(std::move(request));
      CheckCredentials(response, GEMINI, Key());
      if (!IsSuccess(response)) RaiseRefusal(response, GEMINI, Key());
      const ordered_json body = ParseAnswerBody(response, GEMINI);
      const auto listed = body.find("models");
      if (listed == body.end() || !listed->is_array())
        throw Error(GEMINI + "'s model list has no \"models\" list.");
      for (const auto& entry : *listed) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) continue;
        const ordered_json methods = entry.value("supportedGenerationMethods", ordered_json());
        // An entry that lists its methods without generateContent is skipped; an entry with no
        // method list is kept.
        if (methods.is_array() &&
            std::find(methods.begin(), methods.end(), "generateContent") == methods.end())
          continue;
        std::string name = entry["name"].get<std::string>();
        // "models/abc" becomes "abc", the form UrlFor puts after "/v1/models/".
        if (name.starts_with("models/")) name.erase(0, 7);
        models.push_back({std::move(name), 0});
      }
      const auto next = body.find("nextPageToken");
      // Paging stops when the token is missing, not a string, or empty.
      if (next == body.end() || !next->is_string() || next->get<std::string>().empty()) break;
      page = next->get<std::string>();
    }
    co_return models;
  }

  // A Gemini answer without usageMetadata counts as no_usage, not as a failed call.
  MissingUsage missing_usage() const override { return MissingUsage::kNoUsage; }

 private:
  bool IsVertex() const { return !std::holds_alternative<std::string>(auth_); }
  // Empty for Vertex AI, whose credentials are a token source instead.
  std::string Key() const {
    const auto* key = std::get_if<std::string>(&auth_);
    return key ? *key : "";
  }

  std::string UrlFor(const std::string& model) const {
    if (!IsVertex()) return base_url_ + "/v1/models/" + model + ":generateContent";
    // The location follows the model name; see VertexLocation.
    const std::string location = VertexLocation(model);
    return VertexBaseUrl(location) + "/v1/projects/" + project_ + "/locations/" + location +
           "/publishers/google/models/" + model + ":generateContent";
  }

  Task<std::vector<HttpHeader>> AuthHeaders(HttpClient& http) {
    if (const auto* key = std::get_if<std::string>(&auth_))
      co_return std::vector<HttpHeader>{{"x-goog-api-key", *key}};
    // The token source is asked on every request and is handed the same HTTP client.
    std::string token = co_await std::get<1>(auth_)->Token(http);
    co_return std::vector<HttpHeader>{{"Authorization", "Bearer " + token}};
  }

  std::string base_url_;
  std::string project_;
  std::variant<std::string, std::unique_ptr<AccessTokenSource>> auth_;
};

}  // namespace

std::unique_ptr<Provider> MakeGeminiProvider(std::string api_key, std::string base_url) {
  // The factory takes the key first, while the constructor takes the URL first.
  return std::make_unique<GeminiProvider>(std::move(base_url), std::move(api_key));
}

std::string VertexLocation(const std::string& model) {
  // A name containing "preview", such as "x-preview", goes to us-central1, and every other name
  // goes to global.
  return model.find("preview") != std::string::npos ? "us-central1" : "global";
}

std::unique_ptr<Provider> MakeVertexProvider(ServiceAccount creds, std::string project) {
  return std::make_unique<GeminiProvider>(std::move(creds), std::move(project));
}

}  // namespace vantrel
