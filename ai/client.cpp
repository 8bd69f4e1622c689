/*
 * Sends one prompt at a time to the AI service chosen at construction, and prepares the prompt on
 * the way. Call validates and tiles the pictures through PreparePrompt and Prepared, which keep a
 * small cache, then trims the prompt to the service's request size. It takes the loop's HTTP
 * client from HttpFor and sends through Send. A model the service does not offer goes to
 * ReplaceRefusedModel, and a cut answer is asked for once more with a larger budget. Refusals of
 * the key or model are latched in the client and fail every later call at once. CheckKeyAndModel
 * is meant to run before the first Call.
 */
#include "ai/client.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>
#include <iostream>
#include <map>

#include "ai/image_media_type.h"
#include "ai/model_catalog.h"
#include "ai/provider.h"
#include "ai/service_reply.h"
#include "ai/service_urls.h"
#include "ai/settings.h"
#include "support/blocking_job.h"
#include "support/error_printer.h"
#include "support/screenshot_tiles.h"

namespace vantrel {
namespace {

// The HTTP clients of one event loop, one per AI client. They belong to the
// loop: they go when the loop's io_context shuts down, before its sockets
// and timers do.
class LoopHttpClients : public asio::execution_context::service {
 public:
  // The key asio::use_service finds this service by, giving one instance per execution context.
  static inline asio::execution_context::id id;
  explicit LoopHttpClients(asio::execution_context& context) : service(context) {}
  // Keyed by the AI client's address, so two clients on one loop get separate HTTP clients and one
  // client used on two loops gets one per loop.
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
    // Overwrites whatever time-out the provider put on the request.
    request.timeout = timeout_;
    // The connect time-out never exceeds the whole call's: with a 120 s time-out it is 15 s, with
    // a 5 s time-out it is 5 s.
    request.connect_timeout = std::min<std::chrono::milliseconds>(AI_CONNECT_TIMEOUT, timeout_);
    co_return co_await inner_->Send(std::move(request));
  }

 private:
  std::unique_ptr<HttpClient> inner_;
  std::chrono::milliseconds timeout_;
};

std::string Required(const std::optional<std::string>& value, const std::string& what) {
  // An empty string counts as missing, the same as no value.
  if (!value || value->empty()) throw Error(what);
  return *value;
}

std::unique_ptr<Provider> MakeProvider(const ClientOptions& config) {
  // A missing key becomes an empty string and the provider gets it as it is.
  const std::string key = config.api_key.value_or("");
  switch (config.kind) {
    case ProviderKind::kAnthropic:
      return MakeAnthropicProvider(key, AnthropicBaseUrl());
    case ProviderKind::kOpenAI:
      return MakeOpenAIProvider(key, OpenAIBaseUrl());
    case ProviderKind::kAzureOpenAI: {
      if (!config.azure) throw Error("Azure OpenAI settings missing.");
      AzureOptions azure = *config.azure;
      // Only the presence of the Azure endpoint and API version is checked here; the copied
      // settings go to the provider unchanged.
      Required(azure.endpoint,
               "Azure OpenAI requires an endpoint (--azure-openai-endpoint or "
               "AZURE_OPENAI_ENDPOINT); none given.");
      Required(azure.api_version,
               "Azure OpenAI requires an API version (--azure-openai-api-version or "
               "AZURE_OPENAI_API_VERSION); none given.");
      return MakeAzureOpenAIProvider(key, azure);
    }
    case ProviderKind::kGemini:
      // Service-account credentials select Vertex AI, and without them the Gemini API is used with
      // the key.
      if (!config.creds) return MakeGeminiProvider(key, GeminiBaseUrl());
      return MakeVertexProvider(
          *config.creds, Required(VertexProjectId(config.creds->project_id),
                                  "Vertex AI needs a project: the service-account key file has no "
                                  "\"project_id\" and the build sets none."));
  }
  // Reached only for a kind value that none of the cases name.
  throw Error("Unknown AI provider.");
}

// The ids of a model list, for a message: "a, b, c" (at most 30, sorted).
std::string IdsOf(std::vector<ListedModel> listed) {
  std::vector<std::string> ids;
  for (const auto& model : listed) ids.push_back(model.id);
  std::sort(ids.begin(), ids.end());
  std::string text;
  // With 33 ids, the first 30 in sorted order are joined with ", ", then " and 3 more" is
  // appended.
  for (std::size_t i = 0; i < ids.size() && i < 30; ++i) text += (i ? ", " : "") + ids[i];
  if (ids.size() > 30) text += " and " + std::to_string(ids.size() - 30) + " more";
  return text;
}

// The pictures' part of the prompt: how much of each tiled screenshot they show.
std::string CoverageNote(const std::vector<PreparedScreenshot>& screenshots) {
  std::string note;
  // Numbering counts untiled screenshots' pictures too, so the numbers match the order in which
  // images go into the prompt.
  std::size_t first = 1;
  for (const auto& shot : screenshots) {
    const std::size_t count = shot.pictures.size();
    if (shot.tiled) {
      // For a plain screenshot of 1 picture followed by a tiled one of 3, this gives "Pictures 2
      // to 4".
      const std::string which = count == 1 ? "Picture " + std::to_string(first)
                                           : "Pictures " + std::to_string(first) + " to " +
                                                 std::to_string(first + count - 1);
      note += "\n" + which + " show a screenshot of " + std::to_string(shot.width) + " x " +
              std::to_string(shot.height) + " px cut from its top, in order; ";
      // For a 5000 px tall page whose tiles reach 2700 px, the text says the pictures show its top
      // 2700 px.
      note += shot.covered_height >= shot.height
                  ? "together they show all of it."
                  : "together they show its top " + std::to_string(shot.covered_height) +
                        " px. The rest is not pictured: the page's text and element list cover it.";
    }
    first += count;
  }
  // Empty when no screenshot is tiled, so the prompt text then stays unchanged.
  return note.empty() ? note : "\n\nAbout the pictures:" + note;
}

// A key shorter than this shows no character: its last four would give away
// too much of it.
constexpr std::size_t SHORTEST_KEY_WITH_A_TAIL = 12;

// Every character but the last four as '*'; a short key shows none.
std::string Masked(const std::string& key) {
  // A 12-character key shows 8 stars and its last 4 characters, an 11-character key shows 11
  // stars, and an empty key gives an empty string.
  const std::size_t shown = key.size() >= SHORTEST_KEY_WITH_A_TAIL ? 4 : 0;
  return std::string(key.size() - shown, '*') + key.substr(key.size() - shown);
}

}  // namespace

// A cache entry is reused only when hash, base64 length and tile allowance all match; the prepared
// result is returned by copy.
struct Client::CachedPictures {
  std::size_t hash = 0;
  std::size_t size = 0;
  int max_tiles = 0;
  PreparedScreenshot prepared;
};

Client::Client(ClientOptions config, HttpClientFactory http_factory)
    : config_(std::move(config)),
      http_factory_(std::move(http_factory)),
      model_slot_(std::make_unique<AsyncSemaphore>(1)),
      picture_slot_(std::make_unique<AsyncSemaphore>(1)) {
  // Without a factory, the curl transport is used.
  if (!http_factory_) http_factory_ = MakeCurlHttpClient;
  if (config_.record_usage) usage_.emplace();
  try {
    catalog_ = &TheModelCatalog();
    // Errors from the catalog or the provider are printed, with details only in debug mode, and
    // then re-raised with the creation prefix.
    provider_ = MakeProvider(config_);
  } catch (const std::exception& failure) {
    OnError("Failed to create LLM client.", config_.debug, nullptr, &failure, TraceOf(failure));
    throw Error(std::string("LLM client creation failed. ") + failure.what());
  }
  // The check is written so that NaN fails as well, because every comparison with NaN is false.
  // 2.5 also fails, and 0 and 2.0 pass.
  if (const std::optional<double>& temperature = config_.model.temperature;
      temperature && !(*temperature >= 0.0 && *temperature <= 2.0)) {
    throw Error("Invalid AI temperature: " + ordered_json(*temperature).dump());
  }
}

Client::~Client() = default;

HttpClient& Client::HttpFor(const asio::any_io_executor& executor) {
  // The executor's execution context selects the loop, and the loop's service holds this client's
  // HTTP client, created on first use.
  auto& context = asio::query(executor, asio::execution::context);
  auto& loop_clients = asio::use_service<LoopHttpClients>(context).clients;
  auto& http = loop_clients[this];
  if (!http)
    http = std::make_unique<TimeLimitedHttpClient>(http_factory_(executor), config_.timeout);
  return *http;
}

Task<PreparedScreenshot> Client::Prepared(const std::string& base64, int max_tiles) {
  // The hash is taken before waiting for the slot. A concurrent request for the same screenshot
  // waits on the slot and then finds the first request's result in the cache.
  const std::size_t hash = std::hash<std::string>{}(base64);
  AsyncSemaphore::Permit permit = co_await picture_slot_->Acquire();
  for (const auto& cached : pictures_) {
    if (cached->hash == hash && cached->size == base64.size() && cached->max_tiles == max_tiles)
      co_return cached->prepared;
  }
  const ImageLimits& limits = catalog_->For(config_.kind).images;
  TileRules rules{limits.max_side, limits.max_tile_pixels, limits.max_image_bytes, max_tiles};
  // Many tiles per request lower the longest side, and then cap the tile pixels at that side
  // squared. For example, a side of 2000 caps tiles at 4,000,000 pixels.
  if (limits.many_above > 0 && config_.max_image_tiles > limits.many_above) {
    rules.max_side = limits.max_side_many;
    rules.max_tile_pixels =
        std::min<long long>(rules.max_tile_pixels, 1LL * rules.max_side * rules.max_side);
  }
  // Decoding a tall page takes a while: off the loop, which goes on meanwhile.
  auto cached = std::make_shared<CachedPictures>(CachedPictures{
      hash, base64.size(), max_tiles,
      co_await RunBlocking([&base64, rules] { return PrepareScreenshot(base64, rules); })});
  // The run's few screenshots come again and again; older ones are let go.
  if (pictures_.size() >= 4) pictures_.erase(pictures_.begin());
  pictures_.push_back(cached);
  co_return cached->prepared;
}

// Pictures are prepared in order, each given the tiles left after keeping one for every later
// picture. With a budget of 4 and 3 pictures, the first gets room 2. If it uses 2, the second gets
// max(1, 4-2-1) = 1, and the third gets 1.
Task<Prompt> Client::PreparePrompt(AiPrompt request) {
  std::vector<std::string>& images = request.pictures;
  std::vector<PreparedScreenshot> screenshots;
  int used = 0;
  for (std::size_t i = 0; i < images.size(); ++i) {
    // An empty picture or one whose media type cannot be read fails the whole call, and the
    // message gives its 1-based position.
    if (images[i].empty() || !MediaTypeOfBase64Image(images[i])) {
      throw Error("Invalid base64 image (" + std::to_string(i + 1) +
                  ") provided, must be a base64 encoded string.");
    }
    // Each later picture keeps at least one place.
    const int room =
        std::max(1, config_.max_image_tiles - used - static_cast<int>(images.size() - i - 1));
    screenshots.push_back(co_await Prepared(images[i], room));
    used += static_cast<int>(screenshots.back().pictures.size());
  }
  // Within the service's request size: the last tiles go first.
  const std::size_t limit = catalog_->For(config_.kind).images.max_request_bytes;
  // The size compared is the text's length plus every tile's base64 length, in bytes.
  std::size_t total = request.text ? request.text->size() : 0;
  for (const auto& shot : screenshots)
    for (const auto& picture : shot.pictures) total += picture.base64.size();
  // Trimming starts at the last screenshot and drops its last tiles first. Each screenshot keeps
  // its first picture, so the total can stay above the limit after the loop.
  for (auto shot = screenshots.rbegin(); shot != screenshots.rend() && total > limit; ++shot) {
    while (shot->pictures.size() > 1 && total > limit) {
      total -= shot->pictures.back().base64.size();
      shot->pictures.pop_back();
      // After a drop, the covered height becomes the bottom of the last kept tile, which
      // CoverageNote then reports.
      shot->covered_height = shot->pictures.back().source_bottom;
    }
  }
  Prompt prompt{std::move(request.text), {}};
  const std::string note = CoverageNote(screenshots);
  // With no text and a note, the text becomes just the note.
  if (!note.empty()) prompt.text = prompt.text.value_or("") + note;
  for (auto& shot : screenshots)
    for (auto& picture : shot.pictures)
      prompt.images.push_back({std::move(picture.media_type), std::move(picture.base64)});
  co_return prompt;
}

ModelOptions Client::CallOptionsFor(const std::string& model, bool larger_budget) const {
  ModelOptions call = config_.model;
  // Only OpenAI and Azure OpenAI mark reasoning models; other services always get false.
  call.reasoning_model =
      (config_.kind == ProviderKind::kOpenAI || config_.kind == ProviderKind::kAzureOpenAI) &&
      catalog_->IsReasoningModel(model);
  const std::optional<long long> limit = catalog_->MaxOutputTokens(model);
  // A configured limit of 64000 against a model limit of 32000 sends 32000. With no configured
  // limit, none is sent.
  if (limit && call.max_tokens) call.max_tokens = std::min(*call.max_tokens, *limit);
  // This replaces the limit even when the catalog knows none, and then no limit is sent.
  if (larger_budget) call.max_tokens = limit;
  return call;
}

std::optional<long long> Client::LargerBudget(const std::string& model) const {
  const std::optional<long long> limit = catalog_->MaxOutputTokens(model);
  // The limit already clamped by CallOptionsFor is compared, so sent can only equal limit, not
  // exceed it. A configured 4096 under a limit of 32000 yields 32000.
  const std::optional<long long> sent = CallOptionsFor(model, false).max_tokens;
  // Without a limit sent the model already had all it allows.
  if (!limit || !sent || *sent >= *limit) return std::nullopt;
  return limit;
}

namespace {

// The service's list, or nothing with failure set to why. A refused key
// passes on when keys_refused_pass is set.
Task<std::optional<std::vector<ListedModel>>> TryListModels(Provider& provider, HttpClient& http,
                                                            std::string& failure,
                                                            bool keys_refused_pass = false) {
  try {
    co_return co_await provider.ListModels(http);
  } catch (const AuthenticationError& error) {
    // CheckKeyAndModel uses this to see a refused key, and every other failure becomes failure
    // text.
    if (keys_refused_pass) throw;
    failure = error.what();
  } catch (const std::exception& error) {
    failure = error.what();
  }
  co_return std::nullopt;
}

std::string OfferLine(const Provider& provider,
                      const std::optional<std::vector<ListedModel>>& listed,
                      const std::string& failure) {
  // One of three lines: the list could not be read (with why), the list is empty, or the sorted
  // ids.
  if (!listed)
    return "The models " + provider.service() + " offers could not be listed: " + failure;
  if (listed->empty()) return provider.service() + "'s model list is empty.";
  return "Models " + provider.service() + " offers: " + IdsOf(*listed) + ".";
}

}  // namespace

Task<void> Client::ReplaceRefusedModel(HttpClient& http, std::string refused_model,
                                       std::string service_words) {
  // Requests are serialized here, so the first one to hit the missing model decides and the others
  // follow its outcome.
  AsyncSemaphore::Permit permit = co_await model_slot_->Acquire();
  // An earlier waiter already failed to replace the model.
  if (model_refusal_) throw ModelRefused(*model_refusal_);
  // Another request has already replaced it.
  if (config_.model_name != refused_model) co_return;
  std::string failure;
  std::optional<std::vector<ListedModel>> listed =
      co_await TryListModels(*provider_, http, failure);
  const ServiceModels& service = catalog_->For(config_.kind);
  // Replacement happens only for the built-in default, only once, and only from a readable list
  // whose newest family member differs from the refused one.
  if (config_.model_source.empty() && !model_replaced_ && listed) {
    if (auto newest = catalog_->NewestOfFamily(config_.kind, *listed);
        newest && *newest != refused_model) {
      std::cout << "Model " << refused_model << " is not offered by " << provider_->service()
                << "; using " << *newest << " (newest " << service.family << " it lists)."
                << std::endl;
      // Returning lets Call's loop read the new name and send again.
      config_.model_name = *newest;
      model_replaced_ = true;
      co_return;
    }
  }
  const std::string source =
      config_.model_source.empty() ? "the built-in default" : config_.model_source;
  // The message is latched, so later calls raise the same ModelRefused without asking the service.
  model_refusal_ = "The model " + refused_model + " (from " + source + ") is not offered by " +
                   provider_->service() + ": " + service_words + "\n" +
                   OfferLine(*provider_, listed, failure);
  throw ModelRefused(*model_refusal_);
}

const std::string& Client::CredentialRefusal(const std::string& refusal) {
  // A refusal of "invalid key" with a source of "the environment variable ANTHROPIC_API_KEY"
  // becomes "invalid key; the key came from the environment variable ANTHROPIC_API_KEY."
  std::string message = refusal;
  if (!config_.credential_source.empty())
    message += "; the key came from " + config_.credential_source;
  credential_refusal_ = message + ".";
  return *credential_refusal_;
}

Task<void> Client::CheckKeyAndModel() {
  HttpClient& http = HttpFor(co_await asio::this_coro::executor);
  std::string failure;
  std::optional<std::vector<ListedModel>> listed;
  std::optional<std::string> refused;
  try {
    // Only a refused key stops the command here; any other list failure is left in failure.
    listed = co_await TryListModels(*provider_, http, failure, true);
  } catch (const AuthenticationError& error) {
    refused = error.what();
  }
  // The refusal is latched through CredentialRefusal before raising, so Call fails the same way
  // later.
  if (refused) throw AuthenticationError(CredentialRefusal(*refused));
  if (!config_.model_from_list) co_return;
  if (!listed || listed->empty()) {
    throw ModelRefused("No model was chosen (--ai-model), and " +
                       std::string(listed ? provider_->service() + "'s model list is empty."
                                          : "the model list could not be read: " + failure));
  }
  // The first entry in the service's order is taken, and model_from_list is cleared so the choice
  // is made once.
  config_.model_name = listed->front().id;
  config_.model_from_list = false;
  config_.model_source = "the server's model list";
  std::cout << "Using model " << config_.model_name << ", the first of the " << listed->size()
            << " models the server lists." << std::endl;
}

Task<ProviderAnswer> Client::Call(AiPrompt request) {
  // A prompt with neither text nor pictures returns an empty answer without counting a call.
  if (!request.text && request.pictures.empty()) co_return ProviderAnswer{};
  // Once the service has refused the key or the model, every later call
  // fails the same way at once, whichever caller catches it.
  if (credential_refusal_) throw AuthenticationError(*credential_refusal_);
  if (model_refusal_) throw ModelRefused(*model_refusal_);
  // A picture that is not one fails here, before any call.
  Prompt prompt = co_await PreparePrompt(std::move(request));
  HttpClient& http = HttpFor(co_await asio::this_coro::executor);

  bool larger_budget = false;
  for (;;) {
    // Read on every pass, because ReplaceRefusedModel may have changed the model name.
    const std::string model = config_.model_name;
    std::optional<std::string> model_missing;
    std::optional<ProviderAnswer> answer =
        co_await Send(http, prompt, model, larger_budget, model_missing);
    if (model_missing) {
      co_await ReplaceRefusedModel(http, model, *model_missing);
      continue;
    }
    if (!answer) {
      // The provider gave no answer and raised nothing, so this counts as a failed call, not an
      // error.
      if (usage_) ++usage_->failed_calls;
      co_return ProviderAnswer{};
    }
    // Tokens are counted before the cut check, so a retried cut answer's tokens still count.
    CountAnswer(*answer);
    if (answer->cut_short) {
      // A cut answer is no answer: once more with all the model allows.
      if (!larger_budget && LargerBudget(model)) {
        larger_budget = true;
        continue;
      }
      const std::optional<long long> sent = CallOptionsFor(model, larger_budget).max_tokens;
      FailCall(Error(provider_->service() + " cut the answer short at the output limit (" +
                     *answer->cut_short +
                     (sent ? ", " + std::to_string(*sent) + " tokens" : std::string()) +
                     "); the model allows no larger answer"));
    }
    // An empty text becomes nothing, as the header documents for an empty answer.
    if (answer->text && answer->text->empty()) answer->text.reset();
    co_return std::move(*answer);
  }
}

Task<std::optional<ProviderAnswer>> Client::Send(HttpClient& http, const Prompt& prompt,
                                                 const std::string& model, bool larger_budget,
                                                 std::optional<std::string>& model_missing) {
  // Counted on every attempt, including model replacements and larger-budget retries.
  if (usage_) ++usage_->num_calls;
  try {
    co_return co_await provider_->Call(http, prompt, model, CallOptionsFor(model, larger_budget));
  } catch (const RetryCall&) {
    CountRetriedCall();
    throw;
  } catch (const AuthenticationError& refused) {
    if (usage_) ++usage_->failed_calls;
    throw AuthenticationError(CredentialRefusal(refused.what()));
  } catch (const ModelNotFound& refused) {
    if (usage_) ++usage_->failed_calls;
    // The caller sees nothing and model_missing set, and decides on replacement itself.
    model_missing = refused.what();
  } catch (const HttpError& failure) {
    // Only time-outs become RetryCall. Any other HTTP error raises CallError through FailCall, so
    // the lines below it are not reached.
    if (!failure.timed_out()) FailCall(failure);
    CountRetriedCall();
    throw RetryCall(0);
  } catch (const std::exception& failure) {
    FailCall(failure);
  }
  co_return std::nullopt;
}

void Client::CountAnswer(const ProviderAnswer& answer) {
  if (!usage_) return;
  if (answer.usage) {
    usage_->total_input_tokens += answer.usage->input;
    usage_->total_output_tokens += answer.usage->output;
  } else if (provider_->missing_usage() == MissingUsage::kNoUsage) {
    ++usage_->no_usage;
  } else {
    ++usage_->failed_calls;
  }
}

void Client::CountRetriedCall() {
  if (!usage_) return;
  ++usage_->failed_calls;
  ++usage_->num_retries;
}

void Client::FailCall(const std::exception& failure) {
  if (usage_) ++usage_->failed_calls;
  OnError("Failed to call LLM client.", config_.debug, nullptr, &failure, TraceOf(failure));
  // A refusal's what() cuts the service's words short; the log gets them whole.
  const auto* refusal = dynamic_cast<const ServiceRefusal*>(&failure);
  // The second argument carries the refusal's whole text when the failure is a ServiceRefusal, and
  // is empty otherwise.
  throw CallError(failure.what(), refusal != nullptr ? refusal->whole_text() : std::string());
}

AsyncSemaphore& Client::FanOutSlots(const std::string& kind, int limit) {
  // limit applies only when the kind is first seen; later calls get the existing semaphore
  // whatever limit they pass.
  std::unique_ptr<AsyncSemaphore>& slots = fan_out_slots_[kind];
  if (!slots) slots = std::make_unique<AsyncSemaphore>(limit);
  return *slots;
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
  // The key is printed only masked; nothing is printed when no key was set.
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

}  // namespace vantrel
