// How each provider classifies its service's error statuses and which usage
// counter each outcome moves.
#include <gtest/gtest.h>

#include "ai/request.h"
#include "tests/ai/ai_test_support.h"

namespace vantrel::testing {
namespace {

enum class Outcome { kRetry, kCallError, kRefused };

struct StatusCase {
  ProviderKind kind;
  long status;
  Outcome outcome;
  int retry_code = 0;
};

// The service's name as its errors give it.
std::string ServiceName(ProviderKind kind) {
  switch (kind) {
    case ProviderKind::kAnthropic:
      return "Anthropic";
    case ProviderKind::kOpenAI:
      return "OpenAI";
    case ProviderKind::kAzureOpenAI:
      return "Azure OpenAI";
    case ProviderKind::kGemini:
      return "Gemini";
  }
  return "";
}

std::string Describe(const StatusCase& test) {
  return ProviderKindName(test.kind) + " " + std::to_string(test.status);
}

class ProviderErrorsTest : public ::testing::Test {};

TEST_F(ProviderErrorsTest, StatusesRetryOrFailAsEachServiceDefines) {
  using enum ProviderKind;
  const StatusCase cases[] = {
      {kAnthropic, 408, Outcome::kRetry, 408},   {kAnthropic, 409, Outcome::kRetry, 409},
      {kAnthropic, 429, Outcome::kRetry, 429},   {kAnthropic, 500, Outcome::kRetry, 500},
      {kAnthropic, 529, Outcome::kRetry, 529},   {kAnthropic, 400, Outcome::kCallError},
      {kAnthropic, 401, Outcome::kRefused},      {kAnthropic, 404, Outcome::kCallError},
      {kAnthropic, 403, Outcome::kRefused},      {kAzureOpenAI, 401, Outcome::kRefused},
      {kOpenAI, 500, Outcome::kRetry, 503},      {kOpenAI, 503, Outcome::kRetry, 503},
      {kOpenAI, 429, Outcome::kRetry, 429},      {kOpenAI, 422, Outcome::kRetry, 503},
      {kOpenAI, 400, Outcome::kCallError},       {kOpenAI, 401, Outcome::kRefused},
      {kAzureOpenAI, 502, Outcome::kRetry, 503}, {kAzureOpenAI, 429, Outcome::kRetry, 429},
      {kAzureOpenAI, 422, Outcome::kRetry, 503}, {kAzureOpenAI, 404, Outcome::kCallError},
      {kGemini, 429, Outcome::kRetry, 429},      {kGemini, 503, Outcome::kRetry, 503},
      {kGemini, 500, Outcome::kCallError},       {kGemini, 400, Outcome::kCallError},
      {kGemini, 403, Outcome::kRefused},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(Describe(test));
    ScriptedHttp script({{test.status, R"({"error": {"message": "refused"}})"}});
    ClientOptions config = KeyOptions(test.kind, "model-x", "secret-key");
    config.credential_source = "the test";
    Client client(std::move(config), script.Factory());
    std::optional<std::string> answer;
    switch (test.outcome) {
      case Outcome::kRetry:
        try {
          RunToCompletion(client.Call({"Hi", {}}));
          ADD_FAILURE() << "no retry signal";
        } catch (const RetryCall& retry) {
          EXPECT_EQ(retry.code(), test.retry_code);
          EXPECT_STREQ(retry.what(), "AI resource unavailable, please retry.");
        }
        break;
      case Outcome::kCallError:
        try {
          RunToCompletion(client.Call({"Hi", {}}));
          ADD_FAILURE() << "no call error";
        } catch (const RetryCall&) {
          ADD_FAILURE() << "a retry signal";
        } catch (const AuthenticationError&) {
          ADD_FAILURE() << "a credential refusal";
        } catch (const Error& failure) {
          EXPECT_STREQ(failure.what(), "LLM client call error.");
        }
        break;
      case Outcome::kRefused:
        try {
          RunToCompletion(client.Call({"Hi", {}}));
          ADD_FAILURE() << "no refusal";
        } catch (const AuthenticationError& refused) {
          EXPECT_EQ(std::string(refused.what()),
                    ServiceName(test.kind) + " refused the credentials (error " +
                        std::to_string(test.status) + ": refused); the key came from the test.");
        }
        break;
    }
    const Usage& usage = *client.usage();
    EXPECT_EQ(usage.num_calls, 1);
    EXPECT_EQ(usage.failed_calls, 1);
    EXPECT_EQ(usage.num_retries, test.outcome == Outcome::kRetry ? 1 : 0);
    EXPECT_EQ(usage.no_usage, 0);
  }
}

TEST_F(ProviderErrorsTest, AnswersWithoutUsageMoveTheProvidersCounter) {
  struct Case {
    ProviderKind kind;
    std::string reply;
    long long failed_calls;
    long long no_usage;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, R"({"content":[{"type":"text","text":"1"}]})", 1, 0},
      {ProviderKind::kOpenAI, R"({"choices":[{"message":{"content":"1"}}]})", 1, 0},
      {ProviderKind::kGemini, R"({"candidates":[{"content":{"parts":[{"text":"1"}]}}]})", 0, 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(ProviderKindName(test.kind));
    ScriptedHttp script({{200, test.reply}});
    Client client(KeyOptions(test.kind, "model-x", "k"), script.Factory());
    EXPECT_EQ(RunToCompletion(client.Call({"Hi", {}})).text, "1");
    EXPECT_EQ(client.usage()->failed_calls, test.failed_calls);
    EXPECT_EQ(client.usage()->no_usage, test.no_usage);
  }
}

TEST_F(ProviderErrorsTest, ServiceMessagesInCallErrorsNeverCarryTheKey) {
  const std::string key = "sk-leaky-0123456789abcdef";
  ScriptedHttp script(
      {{401, R"({"error": {"message": "Incorrect API key provided: )" + key + R"(."}})"}});
  ClientOptions config = KeyOptions(ProviderKind::kOpenAI, "gpt-4o", key);
  config.debug = true;
  Client client(std::move(config), script.Factory());
  ::testing::internal::CaptureStdout();
  std::string message;
  try {
    RunToCompletion(client.Call({"Hi", {}}));
  } catch (const AuthenticationError& refused) {
    message = refused.what();
  }
  std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(
      message.find("OpenAI refused the credentials (error 401: Incorrect API key provided: ***."),
      std::string::npos)
      << message;
  EXPECT_EQ(message.find(key), std::string::npos);
  EXPECT_EQ(printed.find(key), std::string::npos);
}

TEST_F(ProviderErrorsTest, ImagesCarryTheMediaTypeOfTheirBytesAndBadImagesFailBeforeAnyCall) {
  ScriptedHttp script({{200, R"({"content":[{"type":"text","text":"1"}],"usage":{}})"}});
  Client client(KeyOptions(ProviderKind::kAnthropic, "c", "k"), script.Factory());
  struct Case {
    std::optional<std::string> image1;
    std::optional<std::string> image2;
    std::string message;
  };
  const Case cases[] = {
      {"", std::nullopt, "Invalid base64 image (1) provided, must be a base64 encoded string."},
      {PNG_B64, "not base64!",
       "Invalid base64 image (2) provided, must be a base64 encoded string."},
      {"SGVsbG8gd29ybGQ=", std::nullopt,
       "Invalid base64 image (1) provided, must be a base64 encoded string."},
  };
  for (const auto& test : cases) {
    try {
      AiPrompt prompt{"Hi", {}};
      for (const auto& image : {test.image1, test.image2})
        if (image) prompt.pictures.push_back(*image);
      RunToCompletion(client.Call(std::move(prompt)));
      ADD_FAILURE() << "accepted " << test.message;
    } catch (const Error& failure) {
      EXPECT_EQ(failure.what(), test.message);
    }
  }
  EXPECT_TRUE(script.requests.empty());
  EXPECT_EQ(client.usage()->num_calls, 0);

  // A call without text and images asks nothing and counts nothing.
  EXPECT_EQ(RunToCompletion(client.Call({})).text, std::nullopt);
  EXPECT_EQ(client.usage()->num_calls, 0);

  RunToCompletion(client.Call({std::nullopt, {JPEG_B64, PNG_B64}}));
  json sent = json::parse(script.requests.at(0).body);
  EXPECT_EQ(sent["messages"][0]["content"][0]["source"]["media_type"], "image/jpeg");
  EXPECT_EQ(sent["messages"][0]["content"][1]["source"]["media_type"], "image/png");
  EXPECT_EQ(sent["messages"][0]["content"].size(), 2u);
}

}  // namespace
}  // namespace vantrel::testing
