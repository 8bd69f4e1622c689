#include "cli/ai_group.h"

#include <chrono>
#include <filesystem>

#include "ai/client.h"
#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel::ai_group {
namespace {

// Credential options: (record member, record field, what it is).
struct Credential {
  Option<std::string> AiArgs::*option;
  std::optional<std::string> AiOptions::*field;
  const char* what;
  bool secret;
};

constexpr Credential CREDENTIALS[] = {
    {&AiArgs::anthropic_key, &AiOptions::anthropic_key, "Anthropic API key", true},
    {&AiArgs::azure_openai_api_version, &AiOptions::azure_openai_api_version,
     "Azure OpenAI API version", false},
    {&AiArgs::azure_openai_deployment_name, &AiOptions::azure_openai_deployment_name,
     "Azure OpenAI deployment name", false},
    {&AiArgs::azure_openai_endpoint, &AiOptions::azure_openai_endpoint, "Azure OpenAI endpoint",
     false},
    {&AiArgs::azure_openai_key, &AiOptions::azure_openai_key, "Azure OpenAI API key", true},
    {&AiArgs::gemini_key, &AiOptions::gemini_key, "Google Gemini API key", true},
    {&AiArgs::openai_key, &AiOptions::openai_key, "OpenAI API key", true},
};

std::string HelpOf(const Credential& credential, const OptionKey& key) {
  std::string help = std::string(credential.what) + " (default: $" + key.env + ")";
  if (credential.secret) {
    help +=
        ". Prefer the environment variable: a key on the command line shows in the process list";
  }
  return help;
}

// A number, or a text that holds one (configuration files may quote it).
double TemperatureOf(const ordered_json& value) {
  if (auto number = NumberOf(value, NumberLeniency::kTrimmed)) return *number;
  throw ConfigError("Invalid AI temperature: " + OptionalText(value).value_or(""));
}

// Where a credential's value came from, by the precedence rule's order.
std::string SourceOf(const Option<std::string>& option, const Configuration& config) {
  if (option.given) return "the " + option.key.LongName() + " option";
  if (auto value = config.Find(option.key); value && !value->is_null())
    return "the configuration file (" + option.key.Path() + ")";
  return std::string("the environment variable ") + (option.key.env ? option.key.env : "");
}

// A file the user named: a path that is not a regular file is refused, with the
// path and where it came from, rather than passed over for another credential.
std::filesystem::path ExistingFile(const std::string& path, const std::string& what,
                                   const std::string& source) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw ConfigError(what + " not found or not a file: " + path + " (from " + source + ")");
  }
  return std::filesystem::absolute(path);
}

// A whole number of tokens above 0, as a number or a text that holds one.
long long TokenBudgetOf(const ordered_json& value) {
  const std::int64_t tokens = WholeNumberOf(value, NumberLeniency::kTrimmed).value_or(0);
  if (tokens <= 0) {
    throw ConfigError("Invalid AI token budget (a whole number of tokens, more than 0): " +
                      (value.is_string() ? value.get<std::string>() : value.dump()));
  }
  return tokens;
}

// Pictures per request: a whole number from 1 to 20, or a text that starts with one.
int ImageTilesOf(const ordered_json& value) {
  const std::int64_t tiles = WholeNumberOf(value, NumberLeniency::kLeading).value_or(0);
  if (tiles < 1 || tiles > 20)
    throw ConfigError("Invalid number of AI image tiles (a whole number from 1 to 20): " +
                      value.dump());
  return static_cast<int>(tiles);
}

}  // namespace

void GetParser(CLI::App& command, CommandLine& line) {
  OptionBinder options(command, line.known, "AI");
  AiArgs& ai = line.ai;
  options.Flag(ai.ai_debug, "Print extra logging information.");
  options.Value(ai.ai_model, "The name of the model to use");
  // The range is checked where the client takes the value, with the message
  // that names it, whichever source gave it.
  options.Value(ai.ai_temp, "AI temperature [0.0, 2.0] (default: AI api default)");
  options.Value(ai.ai_timeout, "Seconds one AI request may take before it is retried (default: " +
                                   std::to_string(DEFAULT_AI_TIMEOUT.count()) + ")");
  options.Value(ai.ai_image_tiles,
                "Pictures one AI request carries at most: a tall full-page screenshot goes as "
                "this many tiles from the top of the page, the element map covers the rest "
                "(default: " +
                    std::to_string(DEFAULT_AI_IMAGE_TILES) + ")");
  options.Value(ai.api_keys_path, "Path to file containing LLM API keys.");
  for (const auto& credential : CREDENTIALS) {
    Option<std::string>& option = ai.*credential.option;
    options.Value(option, HelpOf(credential, option.key));
  }
  options.Value(ai.google_application_credentials,
                "Google service-account key file (default: $GOOGLE_APPLICATION_CREDENTIALS)");
  options.Flag(ai.print_ai_stats, "Print AI info and token usage.");
  options.Value(ai.ai_token_budget,
                "Stop the run before the next AI request once this many tokens (input plus "
                "output) are used; the files written so far stay (exit code 3)");
  options.Declare(ai.ai_prices);
}

AiOptions Extract(const AiArgs& given, const Configuration& config) {
  AiOptions options;
  options.ai_debug = given.ai_debug.On();
  options.ai_model = OptionalText(Choose(given.ai_model, config));
  if (options.ai_model)
    options.credential_sources[std::string(given.ai_model.key.name)] =
        SourceOf(given.ai_model, config);
  ordered_json tiles = Choose(given.ai_image_tiles, config);
  if (!tiles.is_null()) options.ai_image_tiles = ImageTilesOf(tiles);
  ordered_json temp = Choose(given.ai_temp, config);
  if (!temp.is_null()) options.ai_temp = TemperatureOf(temp);
  // The file is not read; a path that names none is still refused.
  if (given.api_keys_path.given) {
    options.api_keys_path = ExistingFile(*given.api_keys_path.given, "API keys file",
                                         SourceOf(given.api_keys_path, config))
                                .string();
  }
  for (const auto& credential : CREDENTIALS) {
    const Option<std::string>& option = given.*credential.option;
    options.*credential.field = OptionalText(Choose(option, config));
    if (options.*credential.field) {
      options.credential_sources[std::string(option.key.name)] = SourceOf(option, config);
    }
  }
  ordered_json timeout = Choose(given.ai_timeout, config);
  if (!timeout.is_null()) options.ai_timeout = PositiveSeconds(timeout, "AI time-out");
  auto credentials = OptionalText(Choose(given.google_application_credentials, config));
  if (credentials && !credentials->empty()) {
    const std::string source = SourceOf(given.google_application_credentials, config);
    options.google_application_credentials =
        ExistingFile(*credentials, "Google service-account key file", source);
    options.credential_sources[std::string(given.google_application_credentials.key.name)] = source;
  }
  ordered_json budget = Choose(given.ai_token_budget, config);
  if (!budget.is_null()) options.ai_token_budget = TokenBudgetOf(budget);
  // Checked when the price table is loaded, with the entry's name.
  options.ai_prices = config.Find(given.ai_prices).value_or(nullptr);
  options.print_ai_stats = IsTrue(Choose(given.print_ai_stats, config, false));
  return options;
}

}  // namespace vantrel::ai_group
