// What each service's refusals, model lists, parameter rules and cut answers
// make of a call: the service's own words in the failure, a refused model
// that stops the command or is replaced once, the parameters a model's
// family takes and one retry of a cut answer with a larger output budget.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/request.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/recording_log.h"

namespace vantrel::testing {
namespace {

using ::testing::HasSubstr;

class ServiceRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { UnsetServiceOverrides(); }
};

// The reason a request gives when it yields nothing.
std::string FailureOf(Client& client, const std::string& prompt) {
  std::string why;
  RequestOptions options;
  options.failure = &why;
  RequestServices services;
  EXPECT_EQ(RunToCompletion(
                RequestText(services.For(client), prompt, std::nullopt, std::nullopt, options)),
            std::nullopt);
  return why;
}

TEST_F(ServiceRulesTest, ARefusalCarriesTheServicesStatusTypeAndMessage) {
  struct Case {
    ProviderKind kind;
    long status;
    std::string body;
    std::string failure;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, 400,
       R"({"type":"error","error":{"type":"invalid_request_error","message":"prompt is too long: 281337 tokens > 200000 maximum"}})",
       "Anthropic refused the request (400 invalid_request_error): prompt is too long: 281337 "
       "tokens > 200000 maximum"},
      {ProviderKind::kAnthropic, 413,
       R"({"type":"error","error":{"type":"request_too_large","message":"Request exceeds the maximum allowed number of bytes."}})",
       "Anthropic refused the request (413 request_too_large): Request exceeds the maximum "
       "allowed number of bytes."},
      {ProviderKind::kOpenAI, 400,
       R"({"error":{"message":"Unsupported parameter: 'max_tokens' is not supported with this model.","type":"invalid_request_error","param":"max_tokens","code":"unsupported_parameter"}})",
       "OpenAI refused the request (400 invalid_request_error): Unsupported parameter: "
       "'max_tokens' is not supported with this model."},
      {ProviderKind::kAzureOpenAI, 404,
       R"({"error":{"code":"DeploymentNotFound","message":"The API deployment for this resource does not exist."}})",
       "Azure OpenAI refused the request (404 DeploymentNotFound): The API deployment for this "
       "resource does not exist."},
      {ProviderKind::kGemini, 400,
       R"({"error":{"code":400,"message":"Request payload size exceeds the limit: 20971520 bytes.","status":"INVALID_ARGUMENT"}})",
       "Gemini refused the request (400 INVALID_ARGUMENT): Request payload size exceeds the "
       "limit: 20971520 bytes."},
      {ProviderKind::kGemini, 500,
       R"({"error":{"code":500,"message":"An internal error has occurred.","status":"INTERNAL"}})",
       "Gemini refused the request (500 INTERNAL): An internal error has occurred."},
      {ProviderKind::kAnthropic, 400, "<html><body>Bad gateway</body></html>\nmore",
       "Anthropic refused the request (400): <html><body>Bad gateway</body></html>"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.failure);
    ScriptedHttp script({{test.status, test.body}});
    Client client(KeyOptions(test.kind, "claude-sonnet-4-6", "secret"), script.Factory());
    EXPECT_EQ(FailureOf(client, "Hi"), test.failure);
    EXPECT_EQ(script.requests.size(), 1u) << "a refusal is not retried";
  }
}

// A service's long message is cut short where the user reads it; the log
// file keeps every character.
TEST_F(ServiceRulesTest, ALongServiceMessageIsCutShortAndLoggedWhole) {
  // Multi-byte characters around the cut: it never splits one.
  const std::string message = std::string(299, 'x') + "\xC3\xBC" + std::string(5'000'000, 'y');
  struct Case {
    ProviderKind kind;
    std::string body;
    std::string prefix;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic,
       ordered_json({{"type", "error"},
                     {"error", {{"type", "invalid_request_error"}, {"message", message}}}})
           .dump(),
       "Anthropic refused the request (400 invalid_request_error): "},
      {ProviderKind::kOpenAI, ordered_json({{"error", message}}).dump(),
       "OpenAI refused the request (400): "},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.prefix);
    ScriptedHttp script({{400, test.body}});
    Client client(KeyOptions(test.kind, "claude-sonnet-4-6", "secret"), script.Factory());
    std::string why;
    RecordingLog log;
    RequestServices services;
    EXPECT_EQ(RunToCompletion(RequestText(services.For(client), "Hi", std::nullopt, std::nullopt,
                                          {.log = &log, .failure = &why})),
              std::nullopt);
    EXPECT_EQ(why, test.prefix + std::string(299, 'x') + "... (" +
                       std::to_string(message.size() - 299) + " more characters in the log file)");
    EXPECT_EQ(log.records, std::vector<std::string>{test.prefix + message});
    EXPECT_TRUE(log.lines.empty()) << "the whole text is for the log file only";
  }
}

// A retried answer that never gives way is reported in the service's words.
TEST_F(ServiceRulesTest, ARateLimitThatLastsIsReportedInTheServicesWords) {
  struct Case {
    ProviderKind kind;
    long status;
    std::string body;
    std::string last;
  };
  const Case cases[] = {
      {ProviderKind::kAnthropic, 429,
       R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of request tokens has exceeded your per-minute rate limit"}})",
       "Anthropic refused the request (429 rate_limit_error): Number of request tokens has "
       "exceeded your per-minute rate limit"},
      {ProviderKind::kAnthropic, 529,
       R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
       "Anthropic refused the request (529 overloaded_error): Overloaded"},
      {ProviderKind::kOpenAI, 429,
       R"({"error":{"message":"Rate limit reached for gpt-4o on tokens per min (TPM): Limit 30000, Used 30000, Requested 1200.","type":"tokens","param":null,"code":"rate_limit_exceeded"}})",
       "OpenAI refused the request (429 tokens): Rate limit reached for gpt-4o on tokens per min "
       "(TPM): Limit 30000, Used 30000, Requested 1200."},
      {ProviderKind::kGemini, 429,
       R"({"error":{"code":429,"message":"Resource has been exhausted (e.g. check quota).","status":"RESOURCE_EXHAUSTED"}})",
       "Gemini refused the request (429 RESOURCE_EXHAUSTED): Resource has been exhausted (e.g. "
       "check quota)."},
      {ProviderKind::kOpenAI, 429, "", "OpenAI refused the request (429)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.last);
    ScriptedHttp script({{test.status, test.body}});
    Client client(KeyOptions(test.kind, "claude-sonnet-4-6", "secret"), script.Factory());
    std::string why;
    RequestServices services;
    EXPECT_EQ(RunToCompletion(RequestText(services.For(client), "Hi", std::nullopt, std::nullopt,
                                          {.num_retries = 1, .failure = &why})),
              std::nullopt);
    EXPECT_EQ(why, "no usable answer in 2 attempts (the last: " + test.last + ")");
    EXPECT_EQ(script.requests.size(), 2u);
  }
}

constexpr const char* ANTHROPIC_MISSING =
    R"({"type":"error","error":{"type":"not_found_error","message":"model: claude-3-7-sonnet-latest"}})";
constexpr const char* ANTHROPIC_LIST =
    R"({"data":[{"id":"claude-sonnet-4-6","created_at":"2026-02-17T00:00:00Z"},
                {"id":"claude-sonnet-5","created_at":"2026-06-30T00:00:00Z"},
                {"id":"claude-opus-4-6","created_at":"2026-09-01T00:00:00Z"}],"has_more":false})";
constexpr const char* ANTHROPIC_ANSWER =
    R"({"content":[{"type":"text","text":"{\"ok\": 1}"}],"stop_reason":"end_turn","usage":{"input_tokens":5,"output_tokens":2}})";

TEST_F(ServiceRulesTest, ARefusedModelStopsTheCommandOrTheDefaultIsReplacedOnce) {
  struct Case {
    std::string name;
    std::string model_source;  // empty: the built-in default
    ScriptedReply list;
    std::string outcome;  // the answer, or the ModelRefused message's parts
    std::vector<std::string> message_parts;
  };
  const Case cases[] = {
      {"a chosen model",
       "the --ai-model option",
       {200, ANTHROPIC_LIST},
       "",
       {"The model claude-3-7-sonnet-latest (from the --ai-model option) is not offered by "
        "Anthropic: Anthropic refused the request (404 not_found_error): model: "
        "claude-3-7-sonnet-latest\n",
        "Models Anthropic offers: claude-opus-4-6, claude-sonnet-4-6, claude-sonnet-5."}},
      {"the default with a newer family member", "", {200, ANTHROPIC_LIST}, "{\"ok\": 1}", {}},
      {"the default and an empty list",
       "",
       {200, R"({"data":[]})"},
       "",
       {"(from the built-in default)", "\nAnthropic's model list is empty."}},
      {"the default and a list without the family",
       "",
       {200, R"({"data":[{"id":"claude-opus-4-6"}]})"},
       "",
       {"\nModels Anthropic offers: claude-opus-4-6."}},
      {"the default and a malformed list",
       "",
       {200, "{not json"},
       "",
       {"\nThe models Anthropic offers could not be listed: Anthropic answered with a body that "
        "is not JSON."}},
      {"the default and a list refused with 401",
       "",
       {401,
        R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"},
       "",
       {"could not be listed: Anthropic refused the credentials (error 401: invalid x-api-key)"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ScriptedHttp script({{404, ANTHROPIC_MISSING}, test.list, {200, ANTHROPIC_ANSWER}});
    ClientOptions config =
        KeyOptions(ProviderKind::kAnthropic, "claude-3-7-sonnet-latest", "sk-ant-test");
    config.model_source = test.model_source;
    Client client(std::move(config), script.Factory());
    ::testing::internal::CaptureStdout();
    if (!test.outcome.empty()) {
      EXPECT_EQ(RunToCompletion(client.Call({"Hi", {}})).text, test.outcome);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                "Model claude-3-7-sonnet-latest is not offered by Anthropic; using "
                "claude-sonnet-5 (newest Sonnet it lists).\n");
      EXPECT_EQ(client.model_name(), "claude-sonnet-5");
      ASSERT_EQ(script.requests.size(), 3u);
      EXPECT_EQ(script.requests[1].method, "GET");
      EXPECT_EQ(script.requests[1].url, "https://api.anthropic.com/v1/models?limit=1000");
      EXPECT_EQ(json::parse(script.requests[2].body)["model"], "claude-sonnet-5");
      continue;
    }
    std::string message;
    try {
      RunToCompletion(client.Call({"Hi", {}}));
      ADD_FAILURE() << "no refusal";
    } catch (const ModelRefused& refused) {
      message = refused.what();
    }
    ::testing::internal::GetCapturedStdout();
    for (const auto& part : test.message_parts) EXPECT_THAT(message, HasSubstr(part));
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    // The command stops: a later call fails at once without a request, and
    // the request layer passes the refusal on rather than turning it into nothing.
    const std::size_t sent = script.requests.size();
    RequestServices services;
    EXPECT_THROW(RunToCompletion(RequestText(services.For(client), "Again")), ModelRefused);
    EXPECT_EQ(script.requests.size(), sent);
  }
}

TEST_F(ServiceRulesTest, ConcurrentRequestsShareOneReplacementOfTheDefault) {
  // The refusals come late enough for all three requests to be in flight.
  const std::chrono::milliseconds late(20);
  ScriptedHttp script({{404, ANTHROPIC_MISSING, late},
                       {404, ANTHROPIC_MISSING, late},
                       {404, ANTHROPIC_MISSING, late},
                       {200, ANTHROPIC_LIST},
                       {200, ANTHROPIC_ANSWER}});
  Client client(KeyOptions(ProviderKind::kAnthropic, "claude-3-7-sonnet-latest", "sk-ant-test"),
                script.Factory());
  ::testing::internal::CaptureStdout();
  auto three = [&]() -> Task<int> {
    auto executor = co_await asio::this_coro::executor;
    int answered = 0;
    auto one = [&]() -> Task<void> {
      if ((co_await client.Call({"Hi", {}})).text) ++answered;
    };
    for (int i = 0; i < 3; ++i) asio::co_spawn(executor, one(), asio::detached);
    co_await SleepFor(std::chrono::milliseconds(200));
    co_return answered;
  };
  EXPECT_EQ(RunToCompletion(three()), 3);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed,
            "Model claude-3-7-sonnet-latest is not offered by Anthropic; using claude-sonnet-5 "
            "(newest Sonnet it lists).\n");
  int lists = 0;
  for (const auto& request : script.requests) lists += request.method == "GET";
  EXPECT_EQ(lists, 1);
}

TEST_F(ServiceRulesTest, EachFamilySendsTheParametersItTakes) {
  struct Case {
    ProviderKind kind;
    std::string model;
    std::optional<long long> max_tokens;
    std::string body;
  };
  const Case cases[] = {
      // Reasoning models: max_completion_tokens and the default temperature only.
      {ProviderKind::kOpenAI, "gpt-5.2", 2000,
       R"({"model":"gpt-5.2","messages":[{"role":"user","content":[{"type":"text","text":"Hi"}]}],"max_completion_tokens":2000})"},
      {ProviderKind::kOpenAI, "o4-mini", std::nullopt,
       R"({"model":"o4-mini","messages":[{"role":"user","content":[{"type":"text","text":"Hi"}]}]})"},
      {ProviderKind::kOpenAI, "gpt-4.1", 2000,
       R"({"model":"gpt-4.1","messages":[{"role":"user","content":[{"type":"text","text":"Hi"}]}],"temperature":0.2,"max_tokens":2000})"},
      // Anthropic's output limit stays within the model's.
      {ProviderKind::kAnthropic, "claude-sonnet-4-6", 100000,
       R"({"model":"claude-sonnet-4-6","max_tokens":64000,"messages":[{"role":"user","content":[{"type":"text","text":"Hi"}]}],"temperature":0.2})"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.model);
    ScriptedHttp script({{503, ""}});
    ClientOptions config = KeyOptions(test.kind, test.model, "k");
    config.model = {.temperature = 0.2, .max_tokens = test.max_tokens};
    Client client(std::move(config), script.Factory());
    EXPECT_THROW(RunToCompletion(client.Call({"Hi", {}})), RetryCall);
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(json::parse(script.requests[0].body), json::parse(test.body));
  }
}

TEST_F(ServiceRulesTest, ACutAnswerIsAskedForOnceMoreWithTheModelsLimitElseItFails) {
  struct Case {
    ProviderKind kind;
    std::string model;
    std::optional<long long> max_tokens;
    std::string cut;
    std::string whole;
    std::string failure;  // empty: the second answer is taken
  };
  const std::string anthropic_cut =
      R"({"content":[{"type":"text","text":"{\"issues\": [1"}],"stop_reason":"max_tokens","usage":{"input_tokens":5,"output_tokens":1000}})";
  const Case cases[] = {
      {ProviderKind::kAnthropic, "claude-sonnet-4-6", 1000, anthropic_cut,
       R"({"content":[{"type":"text","text":"{\"issues\": [1, 2]}"}],"stop_reason":"end_turn"})",
       ""},
      {ProviderKind::kAnthropic, "claude-sonnet-4-6", 64000, anthropic_cut, "",
       "Anthropic cut the answer short at the output limit (max_tokens, 64000 tokens); the model "
       "allows no larger answer"},
      {ProviderKind::kOpenAI, "gpt-4o", std::nullopt,
       R"({"choices":[{"message":{"content":"{\"a\": [1"},"finish_reason":"length"}]})", "",
       "OpenAI cut the answer short at the output limit (length); the model allows no larger "
       "answer"},
      {ProviderKind::kGemini, "gemini-3-flash", std::nullopt,
       R"({"candidates":[{"content":{"parts":[{"text":"{\"a\": [1"}]},"finishReason":"MAX_TOKENS"}]})",
       "",
       "Gemini cut the answer short at the output limit (MAX_TOKENS); the model allows no larger "
       "answer"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.model + " " + test.cut);
    ScriptedHttp script({{200, test.cut}, {200, test.whole.empty() ? test.cut : test.whole}});
    ClientOptions config = KeyOptions(test.kind, test.model, "k");
    config.model.max_tokens = test.max_tokens;
    Client client(std::move(config), script.Factory());
    if (test.failure.empty()) {
      RequestServices services;
      EXPECT_EQ(RunToCompletion(RequestJson(services.For(client), "Hi")),
                ordered_json::parse(R"({"issues": [1, 2]})"));
      ASSERT_EQ(script.requests.size(), 2u);
      EXPECT_EQ(json::parse(script.requests[1].body)["max_tokens"], 64000);
    } else {
      EXPECT_EQ(FailureOf(client, "Hi"), test.failure);
      EXPECT_EQ(script.requests.size(), 1u);
    }
  }
}

TEST_F(ServiceRulesTest, WithoutAChosenModelALocalServersFirstListedModelIsUsed) {
  struct Case {
    ScriptedReply list;
    std::string model;  // empty: ModelRefused
    std::string said;
  };
  const Case cases[] = {
      {{200, R"({"object":"list","data":[{"id":"qwen3-8b","created":1},{"id":"other"}]})"},
       "qwen3-8b",
       "Using model qwen3-8b, the first of the 2 models the server lists.\n"},
      {{200, R"({"object":"list","data":[]})"}, "", "OpenAI's model list is empty."},
      {{200, R"({"object":"list"})"}, "", "OpenAI's model list has no \"data\" list."},
  };
  setenv("OPENAI_BASE_URL", "http://127.0.0.1:9/v1", 1);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.said);
    ScriptedHttp script({test.list});
    ClientOptions config = KeyOptions(ProviderKind::kOpenAI, "", "k");
    config.model_from_list = true;
    Client client(std::move(config), script.Factory());
    ::testing::internal::CaptureStdout();
    if (test.model.empty()) {
      try {
        RunToCompletion(client.CheckKeyAndModel());
        ADD_FAILURE() << "no refusal";
      } catch (const ModelRefused& refused) {
        EXPECT_THAT(refused.what(), HasSubstr(test.said));
      }
      ::testing::internal::GetCapturedStdout();
    } else {
      RunToCompletion(client.CheckKeyAndModel());
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), test.said);
      EXPECT_EQ(client.model_name(), test.model);
    }
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests[0].url, "http://127.0.0.1:9/v1/models");
  }
  unsetenv("OPENAI_BASE_URL");
}

// The key is checked with the model list before any work: a refused one
// ends at once, any other failure of the list is left to the first call.
TEST(KeyCheckTest, TheKeyIsCheckedWithTheModelListFirst) {
  struct Case {
    ScriptedReply list;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {{401,
        R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})"},
       "Anthropic refused the credentials (error 401: invalid x-api-key); the key came from the "
       "test."},
      {{200, R"({"data":[{"id":"claude-sonnet-4-6"}]})"}, std::nullopt},
      {{500, R"({"type":"error","error":{"type":"api_error","message":"down"}})"}, std::nullopt},
      {{200, "{not json"}, std::nullopt},
  };
  for (const Case& test : cases) {
    ScriptedHttp script({test.list});
    ClientOptions config = KeyOptions(ProviderKind::kAnthropic, "claude-sonnet-4-6", "sk-ant-k");
    config.credential_source = "the test";
    Client client(std::move(config), script.Factory());
    std::optional<std::string> refusal;
    try {
      RunToCompletion(client.CheckKeyAndModel());
    } catch (const AuthenticationError& refused) {
      refusal = refused.what();
    }
    EXPECT_EQ(refusal, test.refusal) << test.list.body;
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests[0].method, "GET");
    EXPECT_EQ(client.model_name(), "claude-sonnet-4-6") << "a fixed model stays";
  }
}

}  // namespace
}  // namespace vantrel::testing
