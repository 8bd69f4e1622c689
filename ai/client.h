// The AI provider client: one per command, owned by the command's AI
// services (ai/ai_services.h) and handed to the request layer in its
// context; the entry point reads its statistics and a refused key from
// there. It sends one prompt (text and base64 pictures) to the
// chosen service with the model options it was made with, classifies the
// service's errors and counts usage. It lives on the command's event loop
// thread; nothing here locks.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ai/ai_errors.h"
#include "ai/ai_prompt.h"
#include "ai/provider_kind.h"
#include "ai/service_account.h"
#include "support/async_semaphore.h"
#include "support/event_loop.h"
#include "support/http_client.h"
#include "support/json.h"

namespace vantrel {

// Pictures one request carries at most, by default: a tall screenshot goes
// as this many tiles from the top of the page (about 1,530 tokens each on
// Anthropic, whose tiles are 1280 x 898 px; see the README's AI section).
inline constexpr int DEFAULT_AI_IMAGE_TILES = 4;

// Time-outs of one AI call.
inline constexpr std::chrono::seconds DEFAULT_AI_TIMEOUT{120};
inline constexpr std::chrono::seconds AI_CONNECT_TIMEOUT{15};

// Passed with every call; an unset entry is not sent.
struct ModelOptions {
  std::optional<double> temperature;
  std::optional<long long> max_tokens;
  // An OpenAI reasoning model: the output limit goes as max_completion_tokens
  // and the temperature is left at the model's default.
  bool reasoning_model = false;
};

// The tokens one call spent, as the service reported them.
struct TokenUsage {
  long long input = 0;
  long long output = 0;
};

// One call's answer text and usage (nothing when the answer had none).
struct ProviderAnswer {
  std::optional<std::string> text;
  std::optional<TokenUsage> usage;
  // The service's stop reason when it stopped at the output limit
  // ("max_tokens", "length", "MAX_TOKENS"): the text is cut short.
  std::optional<std::string> cut_short;
};

// Usage counters, kept only when statistics were asked for.
struct Usage {
  long long num_calls = 0;
  long long failed_calls = 0;
  long long num_retries = 0;
  long long extract_failed = 0;
  long long no_usage = 0;
  long long total_input_tokens = 0;
  long long total_output_tokens = 0;
};

// Azure OpenAI settings; endpoint and API version are checked at creation.
struct AzureOptions {
  std::string deployment;
  std::optional<std::string> endpoint;
  std::optional<std::string> api_version;
};

struct ClientOptions {
  ProviderKind kind = ProviderKind::kGemini;
  std::string model_name;
  // Where model_name came from ("the --ai-model option"); empty: the
  // built-in default, which is replaced once by the newest model of its
  // family when the service no longer offers it.
  std::string model_source;
  // No model chosen: the first model the service lists is used
  // (CheckKeyAndModel), as for a local OpenAI-compatible server.
  bool model_from_list = false;
  int max_image_tiles = DEFAULT_AI_IMAGE_TILES;
  bool default_llm = false;
  std::optional<std::string> api_key;   // secret
  std::optional<ServiceAccount> creds;  // Vertex AI when set (gemini only)
  std::optional<AzureOptions> azure;    // azure_openai only
  // Where the credential came from ("the environment variable
  // ANTHROPIC_API_KEY"), for the message of a refused key.
  std::string credential_source;
  std::chrono::milliseconds timeout = DEFAULT_AI_TIMEOUT;
  // The temperature (0 to 2.0, checked at creation) and the output limit.
  ModelOptions model;
  bool record_usage = false;
  bool debug = false;  // details of a creation failure are printed only then
};

// Makes the HTTP client of one event loop; tests substitute a scripted one.
using HttpClientFactory = std::function<std::unique_ptr<HttpClient>(asio::any_io_executor)>;

class Provider;
class ModelCatalog;
struct Prompt;
struct PreparedScreenshot;

class Client {
 public:
  // Creates the service client at once; a configuration that cannot be
  // called fails here with "LLM client creation failed." and the reason.
  explicit Client(ClientOptions config, HttpClientFactory http_factory = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // The answer with the tokens it reported; its text is nothing for no
  // prompt at all, an empty answer, or an error status that gives no answer.
  // Raises RetryCall for retryable service errors and time-outs,
  // AuthenticationError for refused credentials and CallError ("LLM client
  // call error.") for other failures.
  Task<ProviderAnswer> Call(AiPrompt prompt);

  // The client's first request, before any work: the service's model list,
  // the cheapest call it offers, so that a refused key ends the command at
  // once (AuthenticationError), before a browser starts. With
  // model_from_list it takes the list's first model, saying which, and
  // raises ModelRefused for an empty or unreadable list; otherwise a list
  // that cannot be read (Azure and Vertex offer none) leaves the key to the
  // first call.
  Task<void> CheckKeyAndModel();

  // The statistics block; nothing when usage is not recorded.
  void PrintStats(std::ostream& out) const;
  void PrintStats() const;

  // Counted by the request layer.
  void CountRetry();
  void CountExtractFailed();

  // The bound on one kind of fan-out's requests in flight ("audits"), made
  // with limit on first use and shared by every phase and page of the
  // command, so that the pages of a site run together stay within it.
  AsyncSemaphore& FanOutSlots(const std::string& kind, int limit);

  ProviderKind key_type_used() const { return config_.kind; }
  bool default_llm() const { return config_.default_llm; }
  const std::string& model_name() const { return config_.model_name; }
  const ModelOptions& model_config() const { return config_.model; }
  const std::optional<Usage>& usage() const { return usage_; }
  // The message of the service's refusal of the credentials, once it came.
  const std::optional<std::string>& credential_refusal() const { return credential_refusal_; }

 private:
  HttpClient& HttpFor(const asio::any_io_executor& executor);
  // One call of the provider for model. Nothing with model_missing set to
  // the service's words when it does not offer model; nothing alone when
  // the answer gives none. Raises as Call.
  Task<std::optional<ProviderAnswer>> Send(HttpClient& http, const Prompt& prompt,
                                           const std::string& model, bool larger_budget,
                                           std::optional<std::string>& model_missing);
  // Adds the tokens an answer reported (or that it reported none).
  void CountAnswer(const ProviderAnswer& answer);
  void CountRetriedCall();
  [[noreturn]] void FailCall(const std::exception& failure);
  // Keeps the service's refusal of the key, with where the key came from.
  const std::string& CredentialRefusal(const std::string& refusal);
  // The settings sent for model: the output limit kept within the model's,
  // or raised to it (larger_budget), and the parameters its family takes.
  ModelOptions CallOptionsFor(const std::string& model, bool larger_budget) const;
  // The model's output limit when a cut answer can be asked for again with
  // a larger one; nothing when it cannot.
  std::optional<long long> LargerBudget(const std::string& model) const;
  // The text and the pictures prepared for the service; the prompt then
  // says how much of a tiled screenshot the pictures show.
  Task<Prompt> PreparePrompt(AiPrompt prompt);
  Task<PreparedScreenshot> Prepared(const std::string& base64, int max_tiles);
  // After the service refused `refused_model`: the built-in default is
  // replaced by the newest of its family once; otherwise raises ModelRefused.
  Task<void> ReplaceRefusedModel(HttpClient& http, std::string refused_model,
                                 std::string service_words);

  ClientOptions config_;
  HttpClientFactory http_factory_;
  std::unique_ptr<Provider> provider_;
  std::optional<Usage> usage_;
  std::optional<std::string> credential_refusal_;
  std::optional<std::string> model_refusal_;
  bool model_replaced_ = false;
  const ModelCatalog* catalog_;
  // One model choice and one picture preparation at a time: concurrent
  // requests then share the outcome.
  std::unique_ptr<AsyncSemaphore> model_slot_;
  std::unique_ptr<AsyncSemaphore> picture_slot_;
  std::map<std::string, std::unique_ptr<AsyncSemaphore>> fan_out_slots_;
  struct CachedPictures;
  std::vector<std::shared_ptr<CachedPictures>> pictures_;
};

}  // namespace vantrel
