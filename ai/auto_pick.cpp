/*
 * Turns the command's AI options into client options and creates a checked client. PickOptions
 * chooses one provider in a fixed order of precedence: Anthropic, Azure OpenAI, Gemini key, Google
 * key file, OpenAI, then the default service-account file. It also fills in the model, the Azure
 * settings and the limits. AutoPick resets the spend ledger, builds a Client from those options
 * and checks its key and model. Only after that check does it store the client in the services.
 */
#include "ai/auto_pick.h"

#include <boost/url/parse.hpp>

#include "ai/model_catalog.h"
#include "ai/service_urls.h"
#include "ai/settings.h"
#include "ai/usage_ledger.h"
#include "support/paths.h"
#include "support/url_validation.h"

namespace vantrel {
namespace {

ServiceAccount LoadDefaultServiceAccount() {
  std::filesystem::path path = DefaultServiceAccountFile();
  std::error_code error;
  // The error-code overload makes an unreadable path count as missing, giving this ConfigError
  // instead of a filesystem exception.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw ConfigError(
        "No AI credentials given, and the default Google service-account key file does not "
        "exist: " +
        path.string() +
        ". Give an API key (--anthropic-key, --azure-openai-key, --gemini-key, --openai-key or "
        "their environment variables) or --google-application-credentials.");
  }
  return LoadServiceAccount(path, {CLOUD_PLATFORM_SCOPE, GENERATIVE_LANGUAGE_SCOPE});
}

// An endpoint on this machine (a local emulator or the test service) keeps
// the key on the machine, so it is accepted beside the Azure domain.
bool IsLoopbackEndpoint(const std::string& endpoint) {
  auto parsed = boost::urls::parse_uri(endpoint);
  // An unparsable endpoint, or one without an authority, is not loopback.
  if (!parsed || !parsed->has_authority()) return false;
  std::string host = parsed->host();
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

AzureOptions PickAzure(const AiOptions& ai_opts) {
  if (!ai_opts.azure_openai_deployment_name) {
    throw ConfigError("AzureOpenAI requires a deployment name; none given.");
  }
  // The endpoint is optional; when given, it must be loopback or lie in the Azure domain.
  if (ai_opts.azure_openai_endpoint && !IsLoopbackEndpoint(*ai_opts.azure_openai_endpoint) &&
      !ValidateUrlDomain(*ai_opts.azure_openai_endpoint, AZURE_HOST_SUFFIX)) {
    throw ConfigError(std::string("Invalid Azure OpenAI endpoint provided; must be from ") +
                      (AZURE_HOST_SUFFIX + 1) + " domain: " + *ai_opts.azure_openai_endpoint);
  }
  return {*ai_opts.azure_openai_deployment_name, ai_opts.azure_openai_endpoint,
          ai_opts.azure_openai_api_version};
}

}  // namespace

ClientOptions PickOptions(const AiOptions& ai_opts) {
  ClientOptions config;
  // Gives an empty text when no source is recorded for the key.
  auto source_of = [&](const std::string& key) {
    auto found = ai_opts.credential_sources.find(key);
    return found == ai_opts.credential_sources.end() ? std::string() : found->second;
  };
  // The first credential present in this order wins; any others given beside it are ignored.
  if (ai_opts.anthropic_key) {
    config.kind = ProviderKind::kAnthropic;
    config.api_key = ai_opts.anthropic_key;
    config.credential_source = source_of("anthropic_key");
  } else if (ai_opts.azure_openai_key) {
    config.kind = ProviderKind::kAzureOpenAI;
    config.api_key = ai_opts.azure_openai_key;
    config.credential_source = source_of("azure_openai_key");
  } else if (ai_opts.gemini_key) {
    config.kind = ProviderKind::kGemini;
    config.api_key = ai_opts.gemini_key;
    config.credential_source = source_of("gemini_key");
  } else if (ai_opts.google_application_credentials) {
    config.kind = ProviderKind::kGemini;
    config.creds = LoadServiceAccount(*ai_opts.google_application_credentials,
                                      {CLOUD_PLATFORM_SCOPE, GENERATIVE_LANGUAGE_SCOPE});
    config.credential_source = source_of("google_application_credentials");
  } else if (ai_opts.openai_key) {
    config.kind = ProviderKind::kOpenAI;
    config.api_key = ai_opts.openai_key;
    config.credential_source = source_of("openai_key");
  } else {
    // With no credentials at all, Gemini through the default key file; LoadDefaultServiceAccount
    // raises ConfigError when that file is absent.
    config.kind = ProviderKind::kGemini;
    config.default_llm = true;
    config.creds = LoadDefaultServiceAccount();
    config.credential_source = "the build's default service-account file";
  }
  // An explicit model always wins; when no source is recorded for it, the --ai-model option is
  // named.
  if (ai_opts.ai_model) {
    config.model_name = *ai_opts.ai_model;
    auto source = ai_opts.credential_sources.find("ai_model");
    config.model_source =
        source == ai_opts.credential_sources.end() ? "the --ai-model option" : source->second;
  } else if (config.kind == ProviderKind::kOpenAI && OpenAIBaseUrlOverridden()) {
    // A local server's models are its own: take the one it lists.
    config.model_from_list = true;
  } else {
    config.model_name = TheModelCatalog().For(config.kind).default_model;
  }
  if (ai_opts.ai_image_tiles) config.max_image_tiles = *ai_opts.ai_image_tiles;
  // Azure options are checked only when Azure was chosen, so Azure settings given beside another
  // key are neither used nor checked.
  if (config.kind == ProviderKind::kAzureOpenAI) config.azure = PickAzure(ai_opts);
  config.record_usage = ai_opts.print_ai_stats;
  if (ai_opts.ai_timeout) config.timeout = *ai_opts.ai_timeout;
  config.model.temperature = ai_opts.ai_temp;
  // Anthropic requires an output limit: the model's own, as far as it is known.
  if (config.kind == ProviderKind::kAnthropic)
    config.model.max_tokens = TheModelCatalog().MaxOutputTokens(config.model_name);
  return config;
}

Task<std::pair<std::string, std::string>> AutoPick(AiOptions ai_opts, bool debug,
                                                   AiServices& services,
                                                   HttpClientFactory http_factory) {
  // The command's spend starts here; a faulty price override fails first.
  services.ledger.Reset(
      {.token_budget = ai_opts.ai_token_budget,
       .prices = PriceTable::Load(StaticPath() / AI_PRICES_FILE, ai_opts.ai_prices)});
  // PriceTable::Load reads the price file under StaticPath together with the user's overrides.
  ClientOptions config = PickOptions(ai_opts);
  config.debug = debug;
  auto client = std::make_unique<Client>(std::move(config), std::move(http_factory));
  // A failing check raises before the assignment below, so services.client keeps its earlier
  // value.
  co_await client->CheckKeyAndModel();
  // The provider name and model are read from the checked client rather than from the options.
  std::pair<std::string, std::string> picked{ProviderKindName(client->key_type_used()),
                                             client->model_name()};
  services.client = std::move(client);
  co_return picked;
}

}  // namespace vantrel
