#include "ai/client.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>
#include <iostream>
#include <map>

#include "ai/image_media_type.h"
#include "ai/provider.h"
#include "ai/service_urls.h"
#include "ai/settings.h"
#include "support/error_printer.h"

namespace vantrel {
namespace {

// The HTTP clients of one event loop, one per AI client. They belong to the
// loop: they go when the loop's io_context shuts down, before its sockets
// and timers do.
class LoopHttpClients : public asio::execution_context::service {
 public:
  static inline asio::execution_context::id id;
  explicit LoopHttpClients(asio::execution_context& context) : service(context) {}
  std::map<const Client*, std::unique_ptr<HttpClient>> clients;

 private:
  void shutdown() override { clients.clear(); }
};

// Gives every call of one AI client the client's time-outs, so that a service
// that accepts and never answers costs one time-out, not the transport's own.
class TimeLimitedHttpClient : public HttpClient {
 public:
  TimeLimitedHttpClient(std::unique_ptr<HttpClient> inner, std::chrono::milliseconds timeout)
      : inner_(std::move(inner)), timeout_(timeout) {}
  Task<HttpResponse> Send(HttpRequest request) override {
    request.timeout = timeout_;
    request.connect_timeout = std::min<std::chrono::milliseconds>(AI_CONNECT_TIMEOUT, timeout_);
    co_return co_await inner_->Send(std::move(request));
  }

 private:
  std::unique_ptr<HttpClient> inner_;
  std::chrono::milliseconds timeout_;
};

std::string Required(const std::optional<std::string>& value, const std::string& what) {
  if (!value || value->empty()) throw Error(what);
  return *value;
}

std::unique_ptr<Provider> MakeProvider(const ClientConfig& config) {
  const std::string key = config.api_key.value_or("");
  switch (config.kind) {
    case ProviderKind::kAnthropic:
      return MakeAnthropicProvider(key, config.model_name, AnthropicBaseUrl());
    case ProviderKind::kOpenAI:
      return MakeOpenAIProvider(key, config.model_name, OpenAIBaseUrl());
    case ProviderKind::kAzureOpenAI: {
      if (!config.azure) throw Error("Azure OpenAI settings missing.");
      AzureConfig azure = *config.azure;
      Required(azure.endpoint,
               "Azure OpenAI requires an endpoint (--azure-openai-endpoint or "
               "AZURE_OPENAI_ENDPOINT); none given.");
      Required(azure.api_version,
               "Azure OpenAI requires an API version (--azure-openai-api-version or "
               "AZURE_OPENAI_API_VERSION); none given.");
      return MakeAzureOpenAIProvider(key, config.model_name, azure);
    }
    case ProviderKind::kGemini:
      if (!config.creds) return MakeGeminiProvider(key, config.model_name, GeminiBaseUrl());
      return MakeVertexProvider(
          *config.creds,
          Required(VertexProjectId(config.creds->project_id),
                   "Vertex AI needs a project: the service-account key file has no "
                   "\"project_id\" and the build sets none."),
          config.model_name);
  }
  throw Error("Unknown AI provider.");
}

PromptImage ReadPromptImage(const std::string& base64, int number) {
  auto media_type = base64.empty() ? std::nullopt : MediaTypeOfBase64Image(base64);
  if (!media_type) {
    throw Error("Invalid base64 image (" + std::to_string(number) +
                ") provided, must be a base64 encoded string.");
  }
  return {*media_type, base64};
}

bool RequireBool(const ordered_json& value, const std::string& what) {
  if (!value.is_boolean())
    throw Error("Invalid non-bool value used to set " + what + ": " + value.dump());
  return value.get<bool>();
}

std::string Masked(const std::string& key) {
  std::size_t shown = std::min<std::size_t>(4, key.size());
  return std::string(key.size() - shown, '*') + key.substr(key.size() - shown);
}

std::map<std::string, std::unique_ptr<Client>>& Registry() {
  static std::map<std::string, std::unique_ptr<Client>> clients;
  return clients;
}

}  // namespace

RetryCall::RetryCall(int code, std::optional<double> retry_after)
    : Error("AI resource unavailable, please retry."), code_(code), retry_after_(retry_after) {}

CallError::CallError(std::string cause)
    : Error("LLM client call error."), cause_(std::move(cause)) {}

Client::Client(ClientConfig config, HttpClientFactory http_factory)
    : config_(std::move(config)), http_factory_(std::move(http_factory)) {
  if (!http_factory_) http_factory_ = MakeCurlHttpClient;
  if (config_.record_usage) usage_.emplace();
  try {
    provider_ = MakeProvider(config_);
  } catch (const std::exception& failure) {
    OnError("Failed to create LLM client.", config_.debug, nullptr, &failure, TraceOf(failure));
    throw Error(std::string("LLM client creation failed. ") + failure.what());
  }
}

Client::~Client() = default;

HttpClient& Client::HttpFor(const asio::any_io_executor& executor) {
  auto& context = asio::query(executor, asio::execution::context);
  auto& loop_clients = asio::use_service<LoopHttpClients>(context).clients;
  auto& http = loop_clients[this];
  if (!http)
    http = std::make_unique<TimeLimitedHttpClient>(http_factory_(executor), config_.timeout);
  return *http;
}

Task<std::optional<std::string>> Client::CallAi(std::optional<std::string> text_prompt,
                                                std::optional<std::string> base64_image1,
                                                std::optional<std::string> base64_image2) {
  ProviderAnswer answer = co_await CallAiWithUsage(std::move(text_prompt), std::move(base64_image1),
                                                   std::move(base64_image2));
  co_return std::move(answer.text);
}

Task<ProviderAnswer> Client::CallAiWithUsage(std::optional<std::string> text_prompt,
                                             std::optional<std::string> base64_image1,
                                             std::optional<std::string> base64_image2) {
  if (!text_prompt && !base64_image1 && !base64_image2) co_return ProviderAnswer{};
  // Once the service has refused the key, every later call fails the same
  // way at once, whichever caller catches it: nothing waits or retries.
  if (credential_refusal_) throw AuthenticationError(*credential_refusal_);
  Prompt prompt{std::move(text_prompt), {}};
  if (base64_image1) prompt.images.push_back(ReadPromptImage(*base64_image1, 1));
  if (base64_image2) prompt.images.push_back(ReadPromptImage(*base64_image2, 2));
  HttpClient& http = HttpFor(co_await asio::this_coro::executor);

  if (usage_) ++usage_->num_calls;
  std::optional<ProviderAnswer> answer;
  try {
    answer = co_await provider_->Call(http, prompt, model_config_);
  } catch (const RetryCall&) {
    CountRetriedCall();
    throw;
  } catch (const AuthenticationError& refused) {
    if (usage_) ++usage_->failed_calls;
    std::string message = refused.what();
    if (!config_.credential_source.empty())
      message += "; the key came from " + config_.credential_source;
    credential_refusal_ = message + ".";
    throw AuthenticationError(*credential_refusal_);
  } catch (const HttpError& failure) {
    if (!failure.timed_out()) FailCall(failure);
    CountRetriedCall();
    throw RetryCall(0);
  } catch (const std::exception& failure) {
    FailCall(failure);
  }
  if (!answer) {
    if (usage_) ++usage_->failed_calls;
    co_return ProviderAnswer{};
  }
  if (usage_) {
    if (answer->usage) {
      usage_->total_input_tokens += answer->usage->input;
      usage_->total_output_tokens += answer->usage->output;
    } else if (provider_->missing_usage() == MissingUsage::kNoUsage) {
      ++usage_->no_usage;
    } else {
      ++usage_->failed_calls;
    }
  }
  if (answer->text && answer->text->empty()) answer->text.reset();
  co_return std::move(*answer);
}

void Client::CountRetriedCall() {
  if (!usage_) return;
  ++usage_->failed_calls;
  ++usage_->num_retries;
}

void Client::FailCall(const std::exception& failure) {
  if (usage_) ++usage_->failed_calls;
  OnError("Failed to call LLM client.", debug_, nullptr, &failure, TraceOf(failure));
  throw CallError(failure.what());
}

std::optional<double> Client::SetTemperature(const ordered_json& new_temp) {
  if (new_temp.is_null()) {
    model_config_.temperature.reset();
    return std::nullopt;
  }
  std::optional<double> value;
  if (new_temp.is_number()) {
    value = new_temp.get<double>();
  } else if (new_temp.is_string()) {
    try {
      std::size_t used = 0;
      const std::string& text = new_temp.get_ref<const std::string&>();
      double parsed = std::stod(text, &used);
      if (used == text.size()) value = parsed;
    } catch (const std::exception&) {
      // Not a number: refused just below as an invalid temperature.
    }
  }
  if (!value || !(*value >= 0.0 && *value <= 2.0)) {
    throw Error("Invalid AI temperature: " +
                (new_temp.is_string() ? new_temp.get<std::string>() : new_temp.dump()));
  }
  model_config_.temperature = value;
  return value;
}

void Client::UpdateModelConfig(const std::string& key, const ordered_json& value) {
  if (key == "temperature") {
    SetTemperature(value);
  } else if (key == "max_tokens") {
    if (!value.is_null() && !value.is_number_integer()) {
      throw Error("Invalid max_tokens value: " + value.dump());
    }
    model_config_.max_tokens =
        value.is_null() ? std::nullopt : std::optional<long long>(value.get<long long>());
  } else {
    throw Error("Unknown model configuration key: " + key);
  }
}

bool Client::Debug(const ordered_json& value) { return debug_ = RequireBool(value, "Debug"); }

bool Client::AiDebug(const ordered_json& value) {
  return ai_debug_ = RequireBool(value, "AIDebug");
}

void Client::CountRetry() {
  if (usage_) ++usage_->num_retries;
}

void Client::CountExtractFailed() {
  if (usage_) ++usage_->extract_failed;
}

void Client::PrintStats(std::ostream& out) const {
  if (!usage_) return;
  out << "LLM USAGE\n";
  if (config_.api_key) out << "API_KEY: " << Masked(*config_.api_key) << '\n';
  out << "Model:   " << config_.model_name << "\n\n"
      << "Total requests-\n"
      << "    Success: " << usage_->num_calls << '\n'
      << "    Failed:  " << usage_->failed_calls << '\n'
      << "    Retries: " << usage_->num_retries << '\n'
      << "    Extract Failed: " << usage_->extract_failed << '\n'
      << "    Usage not recorded: " << usage_->no_usage << "\n\n"
      << "Tokens-\n"
      << "    Total:  " << usage_->total_input_tokens + usage_->total_output_tokens << '\n'
      << "    Input:  " << usage_->total_input_tokens << '\n'
      << "    Output: " << usage_->total_output_tokens << "\n\n";
  out.flush();
}

void Client::PrintStats() const { PrintStats(std::cout); }

void InstallClient(std::unique_ptr<Client> client, const std::string& name) {
  Registry()[name] = std::move(client);
}

Client* GetClient(const std::string& name) {
  auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : found->second.get();
}

void ClearClients() { Registry().clear(); }

}  // namespace vantrel
