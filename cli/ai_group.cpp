#include "cli/ai_group.h"

#include <chrono>
#include <filesystem>

#include "ai/client.h"
#include "cli/option_builder.h"
#include "cli/precedence.h"
#include "support/errors.h"

namespace vantrel::ai_group {
namespace {

// Credential options: (option, environment variable, record field, what it is).
struct Credential {
  const char* option;
  const char* env_name;
  std::optional<std::string> AiOptions::*field;
  const char* what;
  bool secret;
};

constexpr Credential CREDENTIALS[] = {
    {"--anthropic-key", "ANTHROPIC_API_KEY", &AiOptions::anthropic_key, "Anthropic API key", true},
    {"--azure-openai-api-version", "AZURE_OPENAI_API_VERSION", &AiOptions::azure_openai_api_version,
     "Azure OpenAI API version", false},
    {"--azure-openai-deployment-name", "AZURE_OPENAI_DEPLOYMENT_NAME",
     &AiOptions::azure_openai_deployment_name, "Azure OpenAI deployment name", false},
    {"--azure-openai-endpoint", "AZURE_OPENAI_ENDPOINT", &AiOptions::azure_openai_endpoint,
     "Azure OpenAI endpoint", false},
    {"--azure-openai-key", "AZURE_OPENAI_API_KEY", &AiOptions::azure_openai_key,
     "Azure OpenAI API key", true},
    {"--gemini-key", "GEMINI_API_KEY", &AiOptions::gemini_key, "Google Gemini API key", true},
    {"--openai-key", "OPENAI_API_KEY", &AiOptions::openai_key, "OpenAI API key", true},
};

std::string HelpOf(const Credential& credential) {
  std::string help = std::string(credential.what) + " (default: $" + credential.env_name + ")";
  if (credential.secret) {
    help +=
        ". Prefer the environment variable: a key on the command line shows in the process list";
  }
  return help;
}

// A number, or a text that holds one (configuration files may quote it).
double TemperatureOf(const ordered_json& value) {
  if (value.is_number()) return value.get<double>();
  std::string text = OptionalText(value).value_or("");
  try {
    std::size_t used = 0;
    double number = std::stod(text, &used);
    if (used == text.size()) return number;
  } catch (const std::exception&) {
    // Not a number: refused just below.
  }
  throw ConfigError("Invalid AI temperature: " + text);
}

// Where a credential's value came from, by the precedence rule's order.
std::string SourceOf(const Args& args, const ordered_json& ai, const std::string& key,
                     const std::string& option, const std::string& env_name) {
  if (args.Given(key)) return "the " + option + " option";
  if (ai.contains(key) && !ai.at(key).is_null()) return "the configuration file (ai." + key + ")";
  return "the environment variable " + env_name;
}

// Seconds, as a number or a text that holds one; more than zero.
std::chrono::milliseconds TimeoutOf(const ordered_json& value) {
  double seconds = 0;
  try {
    seconds = value.is_number() ? value.get<double>() : std::stod(OptionalText(value).value_or(""));
  } catch (const std::exception&) {
  }
  if (!(seconds > 0))
    throw ConfigError("Invalid AI time-out (seconds, more than 0): " + value.dump());
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

// A whole number of tokens above 0, as a number or a text that holds one.
long long TokenBudgetOf(const ordered_json& value) {
  long long tokens = 0;
  if (value.is_number_integer()) {
    tokens = value.get<long long>();
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    try {
      std::size_t used = 0;
      tokens = std::stoll(text, &used);
      if (used != text.size()) tokens = 0;
    } catch (const std::exception&) {
      tokens = 0;
    }
  }
  if (tokens <= 0) {
    throw ConfigError("Invalid AI token budget (a whole number of tokens, more than 0): " +
                      (value.is_string() ? value.get<std::string>() : value.dump()));
  }
  return tokens;
}

// Pictures per request: a whole number from 1 to 20.
int ImageTilesOf(const ordered_json& value) {
  long long tiles = 0;
  try {
    tiles = value.is_number_integer() ? value.get<long long>()
                                      : std::stoll(OptionalText(value).value_or(""));
  } catch (const std::exception&) {
  }
  if (tiles < 1 || tiles > 20)
    throw ConfigError("Invalid number of AI image tiles (a whole number from 1 to 20): " +
                      value.dump());
  return static_cast<int>(tiles);
}

}  // namespace

void GetParser(CLI::App& command, Args& args) {
  OptionBuilder options(command, args, "AI");
  options.Flag("--ai-debug", "Print extra logging information.");
  options.Value("--ai-model", "The name of the model to use");
  // The range is checked where the client takes the value, with the message
  // that names it, whichever source gave it.
  options.Value("--ai-temp", "AI temperature [0.0, 2.0] (default: AI api default)",
                ValueKind::kNumber);
  options.Value("--ai-timeout",
                "Seconds one AI request may take before it is retried (default: " +
                    std::to_string(DEFAULT_AI_TIMEOUT.count()) + ")",
                ValueKind::kNumber);
  options.Value("--ai-image-tiles",
                "Pictures one AI request carries at most: a tall full-page screenshot goes as "
                "this many tiles from the top of the page, the element map covers the rest "
                "(default: " +
                    std::to_string(DEFAULT_AI_IMAGE_TILES) + ")",
                ValueKind::kInteger);
  options.Value("--api-keys-path", "Path to file containing LLM API keys.");
  for (const auto& credential : CREDENTIALS) options.Value(credential.option, HelpOf(credential));
  options.Value("--google-application-credentials",
                "Google service-account key file (default: $GOOGLE_APPLICATION_CREDENTIALS)");
  options.Flag("--print-ai-stats", "Print AI info and token usage.");
  options.Value("--ai-token-budget",
                "Stop the run before the next AI request once this many tokens (input plus "
                "output) are used; the files written so far stay (exit code 3)",
                ValueKind::kInteger);
}

AiOptions Extract(const Args& args, const ordered_json& source) {
  ordered_json ai = ConfigSection(source, "ai");
  AiOptions options;
  options.ai_debug = args.Flag("ai_debug");
  options.ai_model = OptionalText(ExtractArgThenKey(args, ai, "ai_model"));
  if (options.ai_model)
    options.credential_sources["ai_model"] = SourceOf(args, ai, "ai_model", "--ai-model", "");
  ordered_json tiles = ExtractArgThenKey(args, ai, "ai_image_tiles");
  if (!tiles.is_null()) options.ai_image_tiles = ImageTilesOf(tiles);
  ordered_json temp = ExtractArgThenKey(args, ai, "ai_temp");
  if (!temp.is_null()) options.ai_temp = TemperatureOf(temp);
  options.api_keys_path = OptionalText(ExtractArg(args, "api_keys_path", std::nullopt, nullptr));
  for (const auto& credential : CREDENTIALS) {
    std::string key = OptionBuilder::KeyOf(credential.option);
    options.*credential.field =
        OptionalText(ExtractArgThenKey(args, ai, key, std::string(credential.env_name)));
    if (options.*credential.field) {
      options.credential_sources[key] =
          SourceOf(args, ai, key, credential.option, credential.env_name);
    }
  }
  ordered_json timeout = ExtractArgThenKey(args, ai, "ai_timeout");
  if (!timeout.is_null()) options.ai_timeout = TimeoutOf(timeout);
  auto credentials = OptionalText(ExtractArgThenKey(args, ai, "google_application_credentials",
                                                    std::string("GOOGLE_APPLICATION_CREDENTIALS")));
  std::error_code error;
  if (credentials && std::filesystem::is_regular_file(*credentials, error)) {
    options.google_application_credentials = std::filesystem::absolute(*credentials);
    options.credential_sources["google_application_credentials"] =
        SourceOf(args, ai, "google_application_credentials", "--google-application-credentials",
                 "GOOGLE_APPLICATION_CREDENTIALS");
  }
  ordered_json budget = ExtractArgThenKey(args, ai, "ai_token_budget");
  if (!budget.is_null()) options.ai_token_budget = TokenBudgetOf(budget);
  // Checked when the price table is loaded, with the entry's name.
  options.ai_prices = ExtractKey(ai, "ai_prices", nullptr);
  ordered_json stats = ExtractArgThenKey(args, ai, "print_ai_stats", std::nullopt, false);
  options.print_ai_stats = stats.is_boolean() && stats.get<bool>();
  return options;
}

}  // namespace vantrel::ai_group
