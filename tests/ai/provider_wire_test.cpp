// What each provider puts on the wire and reads back, compared with literal
// requests written from the services' API references.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/client.h"
#include "support/base64.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/test_service_account.h"

namespace vantrel::testing {
namespace {

using ::testing::UnorderedElementsAreArray;

struct WireCase {
  std::string name;
  ClientOptions config;
  std::string reply;  // the service's answer body
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // the expected request body
  std::string answer;
  long long input_tokens;
  long long output_tokens;
};

std::vector<WireCase> WireCases() {
  return {
      {"anthropic",
       KeyOptions(ProviderKind::kAnthropic, "claude-3-7-sonnet-latest", "sk-ant-test-key"),
       R"({"id":"msg_1","type":"message","role":"assistant","content":[{"type":"text","text":"{\"ok\": true}"}],"usage":{"input_tokens":31,"output_tokens":7}})",
       "https://api.anthropic.com/v1/messages",
       {{"x-api-key", "sk-ant-test-key"},
        {"anthropic-version", "2023-06-01"},
        {"content-type", "application/json"}},
       R"({"model": "claude-3-7-sonnet-latest", "max_tokens": 1000, "messages": [{"role": "user",
           "content": [{"type": "text", "text": "Describe the page."},
                       {"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAEElEQVR4nGP4y8AARAwQCgAfrgP19hgqWQAAAABJRU5ErkJggg=="}},
                       {"type": "image", "source": {"type": "base64", "media_type": "image/jpeg", "data": "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z"}}]}],
           "temperature": 0.5})",
       "{\"ok\": true}",
       31,
       7},
      {"openai",
       KeyOptions(ProviderKind::kOpenAI, "gpt-4o", "sk-openai-test-key"),
       R"({"id":"chatcmpl-1","object":"chat.completion","choices":[{"index":0,"message":{"role":"assistant","content":"{\"ok\": true}"},"finish_reason":"stop"}],"usage":{"prompt_tokens":40,"completion_tokens":9,"total_tokens":49}})",
       "https://api.openai.com/v1/chat/completions",
       {{"Authorization", "Bearer sk-openai-test-key"}, {"content-type", "application/json"}},
       R"({"model": "gpt-4o", "messages": [{"role": "user", "content": [
           {"type": "text", "text": "Describe the page."},
           {"type": "image_url", "image_url": {"url": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAEElEQVR4nGP4y8AARAwQCgAfrgP19hgqWQAAAABJRU5ErkJggg=="}},
           {"type": "image_url", "image_url": {"url": "data:image/jpeg;base64,/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z"}}]}],
           "temperature": 0.5, "max_tokens": 1000})",
       "{\"ok\": true}",
       40,
       9},
      {"azure_openai",
       KeyOptions(ProviderKind::kAzureOpenAI, "gpt-4o", "azure-test-key"),
       R"({"choices":[{"index":0,"message":{"role":"assistant","content":"{\"ok\": true}"}}],"usage":{"prompt_tokens":41,"completion_tokens":8}})",
       "https://contoso.openai.azure.com/openai/deployments/prod-gpt4o/chat/"
       "completions?api-version=2024-10-21",
       {{"api-key", "azure-test-key"}, {"content-type", "application/json"}},
       R"({"model": "gpt-4o", "messages": [{"role": "user", "content": [
           {"type": "text", "text": "Describe the page."},
           {"type": "image_url", "image_url": {"url": "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAEElEQVR4nGP4y8AARAwQCgAfrgP19hgqWQAAAABJRU5ErkJggg=="}},
           {"type": "image_url", "image_url": {"url": "data:image/jpeg;base64,/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z"}}]}],
           "temperature": 0.5, "max_tokens": 1000})",
       "{\"ok\": true}",
       41,
       8},
      {"gemini",
       KeyOptions(ProviderKind::kGemini, "gemini-2.5-flash", "gemini-test-key"),
       R"({"candidates":[{"content":{"role":"model","parts":[{"text":"{\"ok\": "},{"text":"true}"}]},"finishReason":"STOP"}],"usageMetadata":{"promptTokenCount":50,"candidatesTokenCount":6,"totalTokenCount":56}})",
       "https://generativelanguage.googleapis.com/v1/models/gemini-2.5-flash:generateContent",
       {{"x-goog-api-key", "gemini-test-key"}, {"content-type", "application/json"}},
       R"({"contents": [{"role": "user", "parts": [{"text": "Describe the page."},
           {"inline_data": {"mime_type": "image/png", "data": "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAACXBIWXMAAAABAAAAAQBPJcTWAAAAEElEQVR4nGP4y8AARAwQCgAfrgP19hgqWQAAAABJRU5ErkJggg=="}},
           {"inline_data": {"mime_type": "image/jpeg", "data": "/9j/4AAQSkZJRgABAgAAAQABAAD//gAQTGF2YzU5LjM3LjEwMAD/2wBDAAgEBAQEBAUFBQUFBQYGBgYGBgYGBgYGBgYHBwcICAgHBwcGBgcHCAgICAkJCQgICAgJCQoKCgwMCwsODg4RERT/xABMAAEBAAAAAAAAAAAAAAAAAAAABgEBAQAAAAAAAAAAAAAAAAAABgcQAQAAAAAAAAAAAAAAAAAAAAARAQAAAAAAAAAAAAAAAAAAAAD/wAARCAACAAIDASIAAhEAAxEA/9oADAMBAAIRAxEAPwCLAFF/f//Z"}}]}],
           "generationConfig": {"temperature": 0.5, "maxOutputTokens": 1000}})",
       "{\"ok\": true}",
       50,
       6},
  };
}

std::map<std::string, std::string> HeaderMap(const HttpRequest& request) {
  std::map<std::string, std::string> headers;
  for (const auto& header : request.headers) headers[header.name] = header.value;
  return headers;
}

class ProviderWireTest : public ::testing::Test {
 protected:
  void SetUp() override { UnsetServiceOverrides(); }
};

TEST_F(ProviderWireTest, EachProviderSendsItsServicesRequestAndReadsItsAnswer) {
  for (const auto& wire : WireCases()) {
    SCOPED_TRACE(wire.name);
    ScriptedHttp script({{200, wire.reply}});
    ClientOptions config = wire.config;
    config.model = {.temperature = 0.5, .max_tokens = 1000};
    Client client(std::move(config), script.Factory());

    auto answer = RunToCompletion(client.Call({"Describe the page.", {PNG_B64, JPEG_B64}})).text;

    ASSERT_EQ(script.requests.size(), 1u);
    const HttpRequest& sent = script.requests[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.url, wire.url);
    std::map<std::string, std::string> expected_headers(wire.headers.begin(), wire.headers.end());
    EXPECT_EQ(HeaderMap(sent), expected_headers);
    EXPECT_EQ(json::parse(sent.body), json::parse(wire.body));
    EXPECT_EQ(answer, wire.answer);
    EXPECT_EQ(client.usage()->num_calls, 1);
    EXPECT_EQ(client.usage()->total_input_tokens, wire.input_tokens);
    EXPECT_EQ(client.usage()->total_output_tokens, wire.output_tokens);
  }
}

TEST_F(ProviderWireTest, UnsetSettingsAreLeftOutAndAnthropicAlwaysSendsMaxTokens) {
  struct Case {
    ProviderKind kind;
    std::string model;
    std::string body;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, "claude-3-haiku-20240307",
       R"({"model": "claude-3-haiku-20240307", "max_tokens": 4096, "messages": [{"role": "user", "content": [{"type": "text", "text": "Hi"}]}]})"},
      {ProviderKind::kOpenAI, "gpt-4o",
       R"({"model": "gpt-4o", "messages": [{"role": "user", "content": [{"type": "text", "text": "Hi"}]}]})"},
      {ProviderKind::kGemini, "gemini-2.5-flash",
       R"({"contents": [{"role": "user", "parts": [{"text": "Hi"}]}]})"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.model);
    ScriptedHttp script({{503, ""}});  // retryable with every service
    Client client(KeyOptions(test.kind, test.model, "k"), script.Factory());
    EXPECT_THROW(RunToCompletion(client.Call({"Hi", {}})), RetryCall);
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(json::parse(script.requests[0].body), json::parse(test.body));
  }
}

TEST_F(ProviderWireTest, BaseAddressesFollowTheirEnvironmentVariables) {
  struct Case {
    ProviderKind kind;
    const char* variable;
    std::string expected_url;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, "ANTHROPIC_BASE_URL", "http://127.0.0.1:9/base/v1/messages"},
      {ProviderKind::kOpenAI, "OPENAI_BASE_URL", "http://127.0.0.1:9/base/chat/completions"},
      {ProviderKind::kGemini, "GOOGLE_GEMINI_BASE_URL",
       "http://127.0.0.1:9/base/v1/models/m:generateContent"},
  };
  for (const auto& test : cases) {
    setenv(test.variable, "http://127.0.0.1:9/base/", 1);
    ScriptedHttp script({{404, ""}});
    Client client(KeyOptions(test.kind, "m", "k"), script.Factory());
    try {
      RunToCompletion(client.Call({"Hi", {}}));
    } catch (const Error&) {
    }
    unsetenv(test.variable);
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests[0].url, test.expected_url);
  }
}

TEST_F(ProviderWireTest, VertexExchangesASignedJwtAndReusesTheToken) {
  TestServiceAccount account;
  TempDir dir;
  account.Write(dir.path() / "key.json");
  setenv("GOOGLE_VERTEX_BASE_URL", "http://127.0.0.1:9", 1);
  struct Case {
    std::string model;
    std::string location;
  };
  for (const Case& test :
       {Case{"gemini-2.5-flash", "global"}, Case{"gemini-2.5-pro-preview-05-06", "us-central1"}}) {
    SCOPED_TRACE(test.model);
    ScriptedHttp script(
        {{200, R"({"access_token":"ya29.test-token","expires_in":3599,"token_type":"Bearer"})"},
         {200,
          R"({"candidates":[{"content":{"parts":[{"text":"[1]"}]}}],"usageMetadata":{"promptTokenCount":3,"candidatesTokenCount":1}})"}});
    ClientOptions config;
    config.kind = ProviderKind::kGemini;
    config.model_name = test.model;
    config.creds = LoadServiceAccount(dir.path() / "key.json",
                                      {CLOUD_PLATFORM_SCOPE, GENERATIVE_LANGUAGE_SCOPE});
    Client client(config, script.Factory());

    EXPECT_EQ(RunToCompletion(client.Call({"Hi", {}})).text, "[1]");
    EXPECT_EQ(RunToCompletion(client.Call({"Again", {}})).text, "[1]");

    ASSERT_EQ(script.requests.size(), 3u);  // one token exchange, two calls
    const HttpRequest& exchange = script.requests[0];
    EXPECT_EQ(exchange.url, "https://oauth2.googleapis.com/token");
    EXPECT_EQ(HeaderMap(exchange)["content-type"], "application/x-www-form-urlencoded");
    const std::string prefix =
        "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=";
    ASSERT_EQ(exchange.body.rfind(prefix, 0), 0u);
    std::string jwt = exchange.body.substr(prefix.size());
    auto first_dot = jwt.find('.');
    auto last_dot = jwt.rfind('.');
    auto decode = [](std::string part) {
      std::replace(part.begin(), part.end(), '-', '+');
      std::replace(part.begin(), part.end(), '_', '/');
      while (part.size() % 4 != 0) part += '=';
      return Base64Decode(part);
    };
    EXPECT_EQ(json::parse(decode(jwt.substr(0, first_dot))),
              json::parse(R"({"alg":"RS256","typ":"JWT"})"));
    json claims = json::parse(decode(jwt.substr(first_dot + 1, last_dot - first_dot - 1)));
    EXPECT_EQ(claims["iss"], "tester@vantrel-test.iam.gserviceaccount.com");
    EXPECT_EQ(claims["aud"], "https://oauth2.googleapis.com/token");
    EXPECT_EQ(claims["scope"],
              "https://www.googleapis.com/auth/cloud-platform "
              "https://www.googleapis.com/auth/generative-language");
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600);
    EXPECT_TRUE(account.Verifies(jwt.substr(0, last_dot), decode(jwt.substr(last_dot + 1))));

    for (int call : {1, 2}) {
      const HttpRequest& sent = script.requests[call];
      EXPECT_EQ(sent.url, "http://127.0.0.1:9/v1/projects/vantrel-test/locations/" + test.location +
                              "/publishers/google/models/" + test.model + ":generateContent");
      EXPECT_EQ(HeaderMap(sent)["Authorization"], "Bearer ya29.test-token");
    }
  }
  unsetenv("GOOGLE_VERTEX_BASE_URL");
}

// A key file whose fields have the wrong type is refused with the file and
// the field named, before any request.
TEST_F(ProviderWireTest, ServiceAccountFieldsOfTheWrongTypeAreNamed) {
  TestServiceAccount account;
  TempDir dir;
  const std::filesystem::path path = dir.path() / "key.json";
  struct Case {
    const char* field;
    ordered_json value;
    std::string message;
  };
  const Case cases[] = {
      {"token_uri", 5, "has a \"token_uri\" that is not text"},
      {"token_uri", ordered_json::array({"https://x"}), "has a \"token_uri\" that is not text"},
      {"project_id", {{"id", "p"}}, "has a \"project_id\" that is not text"},
      {"project_id", true, "has a \"project_id\" that is not text"},
      {"client_email", 7, "lacks \"client_email\""},
  };
  for (const Case& test : cases) {
    ordered_json key_file = {{"type", "service_account"},
                             {"project_id", "vantrel-test"},
                             {"private_key", account.PrivatePem()},
                             {"client_email", "tester@vantrel-test.iam.gserviceaccount.com"}};
    key_file[test.field] = test.value;
    WriteJsonFile(path, key_file);
    try {
      LoadServiceAccount(path, {CLOUD_PLATFORM_SCOPE});
      ADD_FAILURE() << "accepted " << test.field << " = " << test.value.dump();
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), "Google service-account key file " + test.message + ": " + path.string());
    }
  }
  // Null stands for absent: Google's token address and no project.
  WriteJsonFile(path, {{"private_key", account.PrivatePem()},
                       {"client_email", "tester@vantrel-test.iam.gserviceaccount.com"},
                       {"token_uri", nullptr},
                       {"project_id", nullptr}});
  const ServiceAccount loaded = LoadServiceAccount(path, {CLOUD_PLATFORM_SCOPE});
  EXPECT_EQ(loaded.token_uri, "https://oauth2.googleapis.com/token");
  EXPECT_EQ(loaded.project_id, "");
}

}  // namespace
}  // namespace vantrel::testing
