// Provider selection, defaults and the client's settings.
#include "ai/auto_pick.h"

#include <gtest/gtest.h>

#include <sstream>

#include "ai/settings.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_service_account.h"

namespace vantrel::testing {
namespace {

class AutoPickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_.Write(dir_.path() / "key.json");
    UnsetServiceOverrides();
  }
  // Picks and returns the client with its first request sent.
  Client& PickAndCall(const AiOptions& options) {
    script_ = std::make_unique<ScriptedHttp>(
        std::vector<ScriptedReply>{{200, R"({"access_token":"t","expires_in":3600})"}, {500, ""}});
    RunToCompletion(AutoPick(options, false, services_, script_->Factory()));
    Client& client = *services_.client;
    try {
      RunToCompletion(client.Call({"Hi", {}}));
    } catch (const Error&) {
    }
    return client;
  }

  AiServices services_;
  TempDir dir_;
  TestServiceAccount account_;
  // The token exchange (Vertex) is answered, the call itself fails.
  std::unique_ptr<ScriptedHttp> script_;
  ScriptedHttp unused_{{{500, ""}}};
};

TEST_F(AutoPickTest, TheFirstPresentSourceWinsWithItsDefaultModel) {
  struct Case {
    std::string name;
    AiOptions options;
    std::string kind;
    std::string model;
    std::optional<long long> max_tokens;
    std::string url;
  };
  AiOptions anthropic_and_openai;
  anthropic_and_openai.anthropic_key = "a";
  anthropic_and_openai.openai_key = "o";
  AiOptions openai_only;
  openai_only.openai_key = "o";
  AiOptions azure_over_gemini;
  azure_over_gemini.azure_openai_key = "z";
  azure_over_gemini.azure_openai_deployment_name = "dep";
  azure_over_gemini.azure_openai_endpoint = "https://res.openai.azure.com/";
  azure_over_gemini.azure_openai_api_version = "2024-10-21";
  azure_over_gemini.gemini_key = "g";
  AiOptions gemini_over_account;
  gemini_over_account.gemini_key = "";  // an empty key counts as present
  gemini_over_account.google_application_credentials = dir_.path() / "key.json";
  AiOptions account_over_openai;
  account_over_openai.google_application_credentials = dir_.path() / "key.json";
  account_over_openai.openai_key = "o";
  AiOptions claude_35;
  claude_35.anthropic_key = "a";
  claude_35.ai_model = "claude-3-5-sonnet-20241022";
  AiOptions other_claude;
  other_claude.anthropic_key = "a";
  other_claude.ai_model = "claude-3-haiku-20240307";

  const Case cases[] = {
      {"anthropic before openai", anthropic_and_openai, "anthropic", "claude-sonnet-4-6", 64000,
       "https://api.anthropic.com/v1/messages"},
      {"openai alone", openai_only, "openai", "gpt-5.2", std::nullopt,
       "https://api.openai.com/v1/chat/completions"},
      {"azure before gemini", azure_over_gemini, "azure_openai", "gpt-5.2", std::nullopt,
       "https://res.openai.azure.com/openai/deployments/dep/chat/"
       "completions?api-version=2024-10-21"},
      {"gemini key before service account", gemini_over_account, "gemini", "gemini-3-flash",
       std::nullopt,
       "https://generativelanguage.googleapis.com/v1/models/gemini-3-flash:generateContent"},
      {"service account before openai", account_over_openai, "gemini", "gemini-3-flash",
       std::nullopt,
       "https://aiplatform.googleapis.com/v1/projects/vantrel-test/locations/global/publishers/"
       "google/models/gemini-3-flash:generateContent"},
      {"claude 3.5 sonnet", claude_35, "anthropic", "claude-3-5-sonnet-20241022", 8192,
       "https://api.anthropic.com/v1/messages"},
      {"other claude", other_claude, "anthropic", "claude-3-haiku-20240307", std::nullopt,
       "https://api.anthropic.com/v1/messages"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    auto [kind, model] =
        RunToCompletion(AutoPick(test.options, false, services_, unused_.Factory()));
    EXPECT_EQ(kind, test.kind);
    EXPECT_EQ(model, test.model);
    Client& client = PickAndCall(test.options);
    EXPECT_FALSE(client.default_llm());
    EXPECT_EQ(client.model_config().max_tokens, test.max_tokens);
    EXPECT_EQ(client.model_config().temperature, std::nullopt);
    ASSERT_FALSE(script_->requests.empty());
    EXPECT_EQ(script_->requests.back().url, test.url);
  }
}

TEST_F(AutoPickTest, WithoutCredentialsTheDefaultServiceAccountIsUsedOrItsAbsenceExplained) {
  std::filesystem::path default_file = DefaultServiceAccountFile();
  if (std::filesystem::exists(default_file)) GTEST_SKIP() << "this build has a default key file";
  try {
    RunToCompletion(AutoPick(AiOptions{}, false, services_, unused_.Factory()));
    ADD_FAILURE() << "picked without any credentials";
  } catch (const Error& failure) {
    EXPECT_NE(std::string(failure.what()).find(default_file.string()), std::string::npos);
  }
  EXPECT_EQ(services_.client.get(), nullptr);

  std::filesystem::create_directories(default_file.parent_path());
  account_.Write(default_file);
  for (auto [model, location] : {std::pair{"gemini-3-flash", "global"},
                                 std::pair{"gemini-2.5-flash-preview-05-20", "us-central1"}}) {
    AiOptions options;
    if (std::string(model) != "gemini-3-flash") options.ai_model = model;
    Client& client = PickAndCall(options);
    EXPECT_TRUE(client.default_llm());
    EXPECT_EQ(client.model_name(), model);
    EXPECT_NE(script_->requests.back().url.find(std::string("/locations/") + location + "/"),
              std::string::npos);
  }
  std::filesystem::remove(default_file);
}

TEST_F(AutoPickTest, ConfigurationFaultsFailAtClientCreation) {
  AiOptions base;
  base.azure_openai_key = "z";
  base.azure_openai_deployment_name = "dep";
  base.azure_openai_endpoint = "https://res.openai.azure.com";
  base.azure_openai_api_version = "2024-10-21";
  struct Case {
    std::string name;
    std::function<void(AiOptions&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"no deployment", [](AiOptions& o) { o.azure_openai_deployment_name.reset(); },
       "AzureOpenAI requires a deployment name; none given."},
      {"foreign endpoint",
       [](AiOptions& o) { o.azure_openai_endpoint = "https://openai.azure.com.evil.example"; },
       "Invalid Azure OpenAI endpoint provided; must be from openai.azure.com domain: "
       "https://openai.azure.com.evil.example"},
      {"foreign host behind a loopback-looking user part",
       [](AiOptions& o) { o.azure_openai_endpoint = "http://127.0.0.1:80@evil.example"; },
       "Invalid Azure OpenAI endpoint provided; must be from openai.azure.com domain: "
       "http://127.0.0.1:80@evil.example"},
      {"no endpoint", [](AiOptions& o) { o.azure_openai_endpoint.reset(); },
       "LLM client creation failed. Azure OpenAI requires an endpoint (--azure-openai-endpoint or "
       "AZURE_OPENAI_ENDPOINT); none given."},
      {"no api version", [](AiOptions& o) { o.azure_openai_api_version.reset(); },
       "LLM client creation failed. Azure OpenAI requires an API version "
       "(--azure-openai-api-version or AZURE_OPENAI_API_VERSION); none given."},
      {"temperature", [](AiOptions& o) { o.ai_temp = 2.5; }, "Invalid AI temperature: 2.5"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    AiOptions options = base;
    test.change(options);
    ::testing::internal::CaptureStdout();
    try {
      RunToCompletion(AutoPick(options, false, services_, unused_.Factory()));
      ADD_FAILURE() << "accepted";
    } catch (const Error& failure) {
      EXPECT_EQ(failure.what(), test.message);
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(services_.client.get(), nullptr);
  }
}

TEST_F(AutoPickTest, TheTemperatureIsCheckedAndKeptAtCreation) {
  AiOptions options;
  options.openai_key = "o";
  for (const std::optional<double> temperature : {std::optional<double>(0.2), std::optional(1.5),
                                                  std::optional(2.0), std::optional<double>()}) {
    options.ai_temp = temperature;
    RunToCompletion(AutoPick(options, false, services_, unused_.Factory()));
    EXPECT_EQ(services_.client->model_config().temperature, temperature);
  }
  for (const double bad : {2.5, -0.1}) {
    options.ai_temp = bad;
    try {
      RunToCompletion(AutoPick(options, false, services_, unused_.Factory()));
      ADD_FAILURE() << bad;
    } catch (const Error& failure) {
      EXPECT_EQ(failure.what(), "Invalid AI temperature: " + ordered_json(bad).dump());
    }
  }
}

TEST_F(AutoPickTest, StatisticsMaskTheKeyAndCountEveryCall) {
  AiOptions options;
  options.anthropic_key = "sk-ant-0123456789WXYZ";  // 21 characters
  options.print_ai_stats = true;
  // The model list that checks the key first, then the calls.
  ScriptedHttp script(
      {{200, R"({"data":[]})"},
       {200,
        R"({"content":[{"type":"text","text":"x"}],"usage":{"input_tokens":10,"output_tokens":5}})"},
       {429, ""}});
  RunToCompletion(AutoPick(options, false, services_, script.Factory()));
  Client& client = *services_.client;
  RunToCompletion(client.Call({"one", {}}));
  EXPECT_THROW(RunToCompletion(client.Call({"two", {}})), RetryCall);
  std::ostringstream out;
  client.PrintStats(out);
  EXPECT_EQ(out.str(),
            "LLM USAGE\n"
            "API_KEY: *****************WXYZ\n"
            "Model:   claude-sonnet-4-6\n"
            "\n"
            "Total requests-\n"
            "    Success: 2\n"
            "    Failed:  1\n"
            "    Retries: 1\n"
            "    Extract Failed: 0\n"
            "    Usage not recorded: 0\n"
            "\n"
            "Tokens-\n"
            "    Total:  15\n"
            "    Input:  10\n"
            "    Output: 5\n"
            "\n");

  // Without --print-ai-stats nothing is recorded and nothing printed; a
  // service account has no key line.
  AiOptions quiet;
  quiet.openai_key = "o";
  RunToCompletion(AutoPick(quiet, false, services_, script.Factory()));
  std::ostringstream none;
  services_.client->PrintStats(none);
  EXPECT_EQ(none.str(), "");
  AiOptions account;
  account.google_application_credentials = dir_.path() / "key.json";
  account.print_ai_stats = true;
  RunToCompletion(AutoPick(account, false, services_, script.Factory()));
  std::ostringstream no_key;
  services_.client->PrintStats(no_key);
  EXPECT_EQ(no_key.str().find("API_KEY"), std::string::npos);
  EXPECT_EQ(no_key.str().rfind("LLM USAGE\nModel:   gemini-3-flash\n", 0), 0u);
}

// Only a key of 12 characters or more shows its last four: a shorter one
// would give away most of itself.
TEST_F(AutoPickTest, StatisticsMaskShortKeysWhole) {
  struct Case {
    std::string key;
    std::string line;
  };
  const Case cases[] = {
      {"k", "API_KEY: *\n"},
      {"sk-x", "API_KEY: ****\n"},
      {"sk-xy", "API_KEY: *****\n"},
      {"sk-01234567", "API_KEY: ***********\n"},
      {"sk-012345678", "API_KEY: ********5678\n"},
  };
  for (const Case& test : cases) {
    AiOptions options;
    options.anthropic_key = test.key;
    options.print_ai_stats = true;
    ScriptedHttp script({{200, R"({"data":[]})"}});
    RunToCompletion(AutoPick(options, false, services_, script.Factory()));
    std::ostringstream out;
    services_.client->PrintStats(out);
    EXPECT_EQ(out.str().substr(0, out.str().find("Model:")), "LLM USAGE\n" + test.line);
  }
}

}  // namespace
}  // namespace vantrel::testing
