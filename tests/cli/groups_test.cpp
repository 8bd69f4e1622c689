#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "agent/case_worker.h"
#include "cli/ai_group.h"
#include "cli/base_group.h"
#include "cli/configuration.h"
#include "cli/run_config_group.h"
#include "support/errors.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

// Parses words for a command that takes the base, run-config and AI groups.
std::unique_ptr<CommandLine> Parse(std::vector<std::string> words) {
  CLI::App app("test");
  auto line = std::make_unique<CommandLine>();
  base_group::GetParser(app, *line);
  run_config_group::GetParser(app, *line, "/default/data");
  ai_group::GetParser(app, *line);
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  app.parse(reversed);
  return line;
}

// The groups read from words and a configuration object.
RunOptions RunFrom(std::vector<std::string> words, const std::filesystem::path& default_data_dir,
                   const ordered_json& source) {
  return run_config_group::Extract(*Parse(std::move(words)), default_data_dir,
                                   Configuration(source));
}
AiOptions AiFrom(std::vector<std::string> words, const ordered_json& source) {
  return ai_group::Extract(Parse(std::move(words))->ai, Configuration(source));
}

TEST(BaseGroupTest, LoadsTheConfigFileAndReadsTheTeam) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "cfg.json", R"({"team": "qa", "ai": {"ai_model": "m1"}})");
  BaseOptions base =
      base_group::Extract(*Parse({"--cfg", (dir.path() / "cfg.json").string(), "--debug"}));
  EXPECT_EQ(base.team, "qa");
  EXPECT_TRUE(base.debug);
  EXPECT_FALSE(base.print);
  EXPECT_EQ(base.cfg["ai"]["ai_model"], "m1");
  EXPECT_EQ(base_group::Extract(*Parse({})).team, "TEAM");
}

TEST(BaseGroupTest, AMissingOrInvalidConfigFileIsAConfigError) {
  testing::TempDir dir;
  auto missing = dir.path() / "sub" / ".." / "missing.json";
  try {
    base_group::Extract(*Parse({"--cfg", missing.string()}));
    FAIL();
  } catch (const ConfigError& e) {
    EXPECT_EQ(std::string(e.what()),
              "JSON configuration file provided but does not exist or not a file: " +
                  (dir.path() / "missing.json").string());
  }
  testing::WriteFile(dir.path() / "bad.json", "{oops");
  EXPECT_THROW(base_group::Extract(*Parse({"--cfg", (dir.path() / "bad.json").string()})),
               ConfigError);
}

TEST(RunConfigGroupTest, EmptyTextsGiveDefaultsAndDataDirIsAbsolute) {
  ordered_json source = {
      {"app_name", ""}, {"label", "CHECKOUT"}, {"data_dir", "rel/data"}, {"run_id", "nightly"}};
  RunOptions config = RunFrom({"--label", "LOGIN"}, "/default/data", source);
  EXPECT_EQ(config.app_name, "APP");
  EXPECT_EQ(config.label, "LOGIN");
  EXPECT_EQ(config.run_id, "nightly");
  EXPECT_EQ(config.data_dir, std::filesystem::current_path() / "rel/data");
  EXPECT_EQ(RunFrom({}, "/default/data", {}).data_dir, "/default/data");
}

// A value of the wrong JSON type is a mistake to report, never coerced; the
// message names the key and the type, never the value (it may be a key).
TEST(ConfigTypesTest, TextAndSwitchSettingsMustHaveTheirType) {
  struct Case {
    ordered_json source;
    std::string message;
  };
  const Case cases[] = {
      {{{"data_dir", 5}}, "Configuration key \"data_dir\" must be a string, not a number."},
      {{{"run_id", {{"id", 1}}}}, "Configuration key \"run_id\" must be a string, not an object."},
      {{{"ai", {{"anthropic_key", 12345678}}}},
       "Configuration key \"ai.anthropic_key\" must be a string, not a number."},
      {{{"ai", {{"print_ai_stats", "yes"}}}},
       "Configuration key \"ai.print_ai_stats\" must be true or false, not a string."},
  };
  for (const auto& c : cases) {
    try {
      RunFrom({}, "/default/data", c.source);
      AiFrom({}, c.source);
      ADD_FAILURE() << "accepted " << c.source.dump();
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // The command line is typed by its parser; numbers may be quoted in files.
  EXPECT_EQ(RunFrom({"--run-id", "5"}, "/d", {}).run_id, "5");
  EXPECT_TRUE(AiFrom({}, {{"ai", {{"print_ai_stats", true}}}}).print_ai_stats);
}

TEST(AiGroupTest, NullKeysSkipTheEnvironment) {
  setenv("OPENAI_API_KEY", "env-openai", 1);
  setenv("GEMINI_API_KEY", "", 1);
  setenv("GOOGLE_APPLICATION_CREDENTIALS", "", 1);
  ordered_json source = {{"ai", {{"openai_key", nullptr}, {"ai_temp", 0.5}}}};
  AiOptions options = AiFrom({"--print-ai-stats"}, source);
  EXPECT_FALSE(options.openai_key);
  EXPECT_EQ(options.gemini_key, "");
  EXPECT_FALSE(options.google_application_credentials);
  EXPECT_EQ(options.ai_temp, 0.5);
  EXPECT_TRUE(options.print_ai_stats);
  EXPECT_EQ(AiFrom({}, {}).openai_key, "env-openai");
  unsetenv("OPENAI_API_KEY");
  unsetenv("GEMINI_API_KEY");
  unsetenv("GOOGLE_APPLICATION_CREDENTIALS");
}

// A credential file the user named is used or refused with its path and
// source: it is never passed over for another provider's key.
TEST(AiGroupTest, CredentialFilesThatAreNotFilesAreRefused) {
  testing::TempDir dir;
  const std::filesystem::path key = dir.path() / "key.json";
  testing::WriteFile(key, "{}");
  const std::string missing = (dir.path() / "missing.json").string();
  const std::string folder = dir.path().string();
  setenv("OPENAI_API_KEY", "env-openai", 1);
  struct Case {
    std::vector<std::string> words;
    ordered_json source;
    const char* env;  // GOOGLE_APPLICATION_CREDENTIALS, or nullptr
    std::string message;
  };
  const Case cases[] = {
      {{"--google-application-credentials", missing},
       {},
       nullptr,
       "Google service-account key file not found or not a file: " + missing +
           " (from the --google-application-credentials option)"},
      {{"--google-application-credentials", folder},
       {},
       nullptr,
       "Google service-account key file not found or not a file: " + folder +
           " (from the --google-application-credentials option)"},
      {{},
       {{"ai", {{"google_application_credentials", missing}}}},
       nullptr,
       "Google service-account key file not found or not a file: " + missing +
           " (from the configuration file (ai.google_application_credentials))"},
      {{},
       {},
       "/no/such/file.json",
       "Google service-account key file not found or not a file: /no/such/file.json (from the "
       "environment variable GOOGLE_APPLICATION_CREDENTIALS)"},
      {{"--api-keys-path", missing},
       {},
       nullptr,
       "API keys file not found or not a file: " + missing + " (from the --api-keys-path option)"},
      {{"--api-keys-path", folder},
       {},
       nullptr,
       "API keys file not found or not a file: " + folder + " (from the --api-keys-path option)"},
  };
  for (const auto& c : cases) {
    if (c.env != nullptr) setenv("GOOGLE_APPLICATION_CREDENTIALS", c.env, 1);
    try {
      AiFrom(c.words, c.source);
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    unsetenv("GOOGLE_APPLICATION_CREDENTIALS");
  }

  // An existing file is taken, as an absolute path, and its source recorded.
  AiOptions options = AiFrom(
      {"--google-application-credentials", key.string(), "--api-keys-path", key.string()}, {});
  EXPECT_EQ(options.google_application_credentials, key);
  EXPECT_EQ(options.api_keys_path, key.string());
  EXPECT_EQ(options.credential_sources.at("google_application_credentials"),
            "the --google-application-credentials option");
  unsetenv("OPENAI_API_KEY");
}

// The range is the client's to check; the group only reads numbers.
TEST(AiGroupTest, TemperatureIsANumberFromEitherSource) {
  EXPECT_THROW(Parse({"--ai-temp", "warm"}), CLI::ParseError);
  EXPECT_EQ(AiFrom({"--ai-temp", "2.5"}, {}).ai_temp, 2.5);
  EXPECT_EQ(AiFrom({}, {{"ai", {{"ai_temp", "1.5"}}}}).ai_temp, 1.5);
  try {
    AiFrom({}, {{"ai", {{"ai_temp", "warm"}}}});
    FAIL();
  } catch (const ConfigError& e) {
    EXPECT_STREQ(e.what(), "Invalid AI temperature: warm");
  }
}

// The budget is a whole number of tokens above 0, from either source;
// without it there is none.
TEST(AiGroupTest, TokenBudgetIsAPositiveWholeNumber) {
  EXPECT_FALSE(AiFrom({}, {}).ai_token_budget);
  EXPECT_EQ(AiFrom({"--ai-token-budget", "50000"}, {}).ai_token_budget, 50000);
  EXPECT_EQ(AiFrom({}, {{"ai", {{"ai_token_budget", 7}}}}).ai_token_budget, 7);
  EXPECT_EQ(AiFrom({"--ai-token-budget", "9"}, {{"ai", {{"ai_token_budget", 7}}}}).ai_token_budget,
            9);
  const ordered_json refused[] = {"0", "-5", "12k", "1.5", "", 0, -1, 2.5, true};
  for (const ordered_json& value : refused) {
    try {
      AiFrom({}, {{"ai", {{"ai_token_budget", value}}}});
      ADD_FAILURE() << value.dump();
    } catch (const ConfigError& e) {
      EXPECT_THAT(e.what(),
                  ::testing::StartsWith(
                      "Invalid AI token budget (a whole number of tokens, more than 0): "))
          << value.dump();
    }
  }
  try {
    AiFrom({"--ai-token-budget", "-5"}, {});
    ADD_FAILURE();
  } catch (const ConfigError& e) {
    EXPECT_STREQ(e.what(), "Invalid AI token budget (a whole number of tokens, more than 0): -5");
  } catch (const CLI::ParseError&) {
    // The parser may take "-5" for an option: a usage error is as clear.
  }
}

// Number settings take a number or a text holding one, each with the
// leniency it has always had; anything else is refused with the setting named.
TEST(AiGroupTest, NumberSettingsTakeNumbersOrTextsHoldingThem) {
  using Read = std::function<std::string(const AiOptions&)>;
  const Read timeout = [](const AiOptions& o) {
    return std::to_string(o.ai_timeout ? o.ai_timeout->count() : -1);
  };
  const Read tiles = [](const AiOptions& o) {
    return std::to_string(o.ai_image_tiles.value_or(-1));
  };
  struct Case {
    const char* key;
    ordered_json value;
    Read read;
    std::string expected;  // the value read, or the start of the error
  };
  const Case cases[] = {
      {"ai_timeout", 2.5, timeout, "2500"},
      {"ai_timeout", "30s", timeout, "30000"},
      {"ai_timeout", " 4", timeout, "4000"},
      {"ai_timeout", "soon", timeout, "Invalid AI time-out"},
      {"ai_timeout", 0, timeout, "Invalid AI time-out"},
      {"ai_image_tiles", 6, tiles, "6"},
      {"ai_image_tiles", "3 tiles", tiles, "3"},
      {"ai_image_tiles", 21, tiles, "Invalid number of AI image tiles"},
      {"ai_image_tiles", "many", tiles, "Invalid number of AI image tiles"},
      {"ai_image_tiles", 2.5, tiles, "Invalid number of AI image tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    try {
      EXPECT_EQ(c.read(AiFrom({}, {{"ai", {{c.key, c.value}}}})), c.expected);
    } catch (const ConfigError& e) {
      EXPECT_THAT(e.what(), ::testing::StartsWith(c.expected));
    }
  }
}

TEST(RunConfigGroupTest, WorkersAreAWholeNumberInRange) {
  const auto workers = [](const ordered_json& value) {
    return run_config_group::Workers(Parse({})->run, Configuration({{"workers", value}}));
  };
  EXPECT_EQ(workers(nullptr), DEFAULT_TEST_WORKERS);
  EXPECT_EQ(workers(3), 3);
  EXPECT_EQ(workers(" 5 "), 5);
  for (const ordered_json& refused : {ordered_json(0), ordered_json(17), ordered_json("2x"),
                                      ordered_json(1.5), ordered_json(true)}) {
    EXPECT_THROW(workers(refused), Error) << refused.dump();
  }
}

// Price overrides are read from the configuration only and kept as given
// (the price table checks them with the entry's name).
TEST(AiGroupTest, PriceOverridesComeFromTheConfiguration) {
  EXPECT_TRUE(AiFrom({}, {}).ai_prices.is_null());
  const ordered_json prices = {{"local-llm", {{"input", 0}, {"output", 0}}}};
  EXPECT_EQ(AiFrom({}, {{"ai", {{"ai_prices", prices}}}}).ai_prices, prices);
}

}  // namespace
}  // namespace vantrel
