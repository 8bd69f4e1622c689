// The fake AI service's refusals that other tests rely on: Vertex token
// requests whose JWT does not verify or lives too long, images whose declared
// media type does not match their bytes, Anthropic requests without
// max_tokens, wrong keys; and the scenario's rule order with its request log.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <chrono>
#include <cstdio>

#include "support/base64.h"
#include "support/http_client.h"
#include "support/image.h"
#include "tests/support/await_all.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel {
namespace {

using nlohmann::json;
using testing::FakeAiProcess;

HttpResponse Post(const std::string& url, std::vector<HttpHeader> headers, std::string body,
                  const std::string& method = "POST") {
  return RunToCompletion([&]() -> Task<HttpResponse> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(body);
    co_return co_await client->Send(std::move(request));
  }());
}

std::string Base64Url(std::string_view bytes) {
  std::string text = Base64Encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

// An RSA key pair made for the test run only; the private half never leaves memory.
class TestKeyPair {
 public:
  TestKeyPair() : key_(EVP_RSA_gen(2048)) {}
  ~TestKeyPair() { EVP_PKEY_free(key_); }
  void WritePublicPem(const std::filesystem::path& path) const {
    FILE* file = std::fopen(path.c_str(), "w");
    PEM_write_PUBKEY(file, key_);
    std::fclose(file);
  }
  std::string SignJwt(const json& claims) const {
    std::string signed_part =
        Base64Url(R"({"alg":"RS256","typ":"JWT"})") + "." + Base64Url(claims.dump());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_);
    EVP_DigestSign(context, nullptr, &length,
                   reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size());
    std::string signature(length, '\0');
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(signed_part.data()), signed_part.size());
    EVP_MD_CTX_free(context);
    signature.resize(length);
    return signed_part + "." + Base64Url(signature);
  }

 private:
  EVP_PKEY* key_;
};

json Claims(long lifetime) {
  long now = static_cast<long>(std::time(nullptr));
  return {{"iss", "tester@project.iam.gserviceaccount.com"},
          {"scope", "https://www.googleapis.com/auth/cloud-platform"},
          {"aud", "https://oauth2.googleapis.com/token"},
          {"iat", now},
          {"exp", now + lifetime}};
}

// The same signature over claims that now ask for a longer life.
std::string Tampered(const std::string& jwt) {
  size_t claims_start = jwt.find('.') + 1;
  size_t signature_start = jwt.rfind('.');
  return jwt.substr(0, claims_start) + Base64Url(Claims(120).dump()) + jwt.substr(signature_start);
}

std::string TokenForm(const std::string& jwt) {
  return "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=" + jwt;
}

const std::vector<HttpHeader> FORM = {{"Content-Type", "application/x-www-form-urlencoded"}};
const std::string VERTEX_PATH =
    "/v1/projects/p/locations/global/publishers/google/models/gemini-3-flash:generateContent";
const std::string GEMINI_BODY = R"({"contents": [{"role": "user", "parts": [{"text": "hello"}]}]})";

TEST(FakeAi, VertexTokensNeedAShortLivedJwtSignedByTheAccountKey) {
  TestKeyPair account, stranger;
  testing::TempDir dir;
  account.WritePublicPem(dir.path() / "account.pem");
  FakeAiProcess fake(json{{"default", {{"answer", {{"ok", true}}}}}},
                     {.vertex_public_key_pem = (dir.path() / "account.pem").string()});

  struct Case {
    const char* name;
    std::string jwt;
    int status;
    std::string error_part;
  };
  for (const Case& c :
       {Case{"one hour, signed by the account", account.SignJwt(Claims(3600)), 200, ""},
        Case{"a second too long", account.SignJwt(Claims(3601)), 400, "short-lived"},
        Case{"signed by another key", stranger.SignJwt(Claims(600)), 400, "Invalid JWT Signature."},
        Case{"claims changed after signing", Tampered(account.SignJwt(Claims(60))), 400,
             "Invalid JWT Signature."}}) {
    SCOPED_TRACE(c.name);
    HttpResponse token = Post(fake.base_url() + "/token", FORM, TokenForm(c.jwt));
    EXPECT_EQ(token.status, c.status) << token.body;
    json answer = json::parse(token.body);
    if (c.status != 200) {
      EXPECT_EQ(answer["error"], "invalid_grant");
      EXPECT_NE(answer["error_description"].get<std::string>().find(c.error_part),
                std::string::npos);
      continue;
    }
    EXPECT_EQ(answer["token_type"], "Bearer");
    HttpResponse call = Post(
        fake.base_url() + VERTEX_PATH,
        {{"Authorization", "Bearer " + answer["access_token"].get<std::string>()}}, GEMINI_BODY);
    EXPECT_EQ(call.status, 200) << call.body;
    EXPECT_EQ(json::parse(call.body)["candidates"][0]["content"]["parts"][0]["text"],
              R"({"ok":true})");
  }
  HttpResponse unknown =
      Post(fake.base_url() + VERTEX_PATH, {{"Authorization", "Bearer made-up"}}, GEMINI_BODY);
  EXPECT_EQ(unknown.status, 401);
  EXPECT_EQ(json::parse(unknown.body)["error"]["status"], "UNAUTHENTICATED");
}

TEST(FakeAi, ImagesMustBeWhatTheirMediaTypeSays) {
  FakeAiProcess fake(json{{"default", {{"answer", {{"ok", true}}}}}});
  Image pixel{2, 2, 3, std::vector<unsigned char>(12, 200)};
  const std::string png = Base64Encode(EncodePng(pixel));
  const std::string jpeg = Base64Encode(EncodeJpeg(pixel));
  auto anthropic = [&](const std::string& type, const std::string& data) {
    json body = {
        {"model", "claude-sonnet-4-6"},
        {"max_tokens", 10},
        {"messages",
         {{{"role", "user"},
           {"content",
            {{{"type", "text"}, {"text", "look"}},
             {{"type", "image"},
              {"source", {{"type", "base64"}, {"media_type", type}, {"data", data}}}}}}}}}};
    return Post(fake.base_url() + "/v1/messages",
                {{"x-api-key", "k"}, {"anthropic-version", "2023-06-01"}}, body.dump());
  };
  auto openai = [&](const std::string& type, const std::string& data) {
    json body = {{"model", "gpt-4o"},
                 {"messages",
                  {{{"role", "user"},
                    {"content",
                     {{{"type", "image_url"},
                       {"image_url", {{"url", "data:" + type + ";base64," + data}}}}}}}}}};
    return Post(fake.base_url() + "/v1/chat/completions", {{"Authorization", "Bearer k"}},
                body.dump());
  };
  auto gemini = [&](const std::string& type, const std::string& data) {
    json body = {{"contents",
                  {{{"role", "user"},
                    {"parts", {{{"inline_data", {{"mime_type", type}, {"data", data}}}}}}}}}};
    return Post(fake.base_url() + "/v1/models/gemini-3-flash:generateContent",
                {{"x-goog-api-key", "k"}}, body.dump());
  };
  struct Case {
    const char* name;
    std::function<HttpResponse(const std::string&, const std::string&)> send;
  };
  for (const Case& c :
       {Case{"anthropic", anthropic}, Case{"openai", openai}, Case{"gemini", gemini}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.send("image/png", png).status, 200);
    EXPECT_EQ(c.send("image/jpeg", jpeg).status, 200);
    HttpResponse mislabelled = c.send("image/jpeg", png);
    EXPECT_EQ(mislabelled.status, 400);
    EXPECT_NE(mislabelled.body.find("Image does not match the provided media type image/jpeg"),
              std::string::npos)
        << mislabelled.body;
  }
  HttpResponse anthropic_refusal = anthropic("image/jpeg", png);
  EXPECT_EQ(json::parse(anthropic_refusal.body)["error"]["type"], "invalid_request_error");
}

TEST(FakeAi, RefusesWhatTheServicesRefuse) {
  FakeAiProcess fake(json{{"default", {{"answer", {{"ok", true}}}}}},
                     {.keys = {{"anthropic", "right-key"}}});
  const std::string url = fake.base_url() + "/v1/messages";
  const std::string with_max =
      R"({"model": "claude-sonnet-4-6", "max_tokens": 5, "messages": [{"role": "user", "content": "hi"}]})";
  const std::string without_max =
      R"({"model": "claude-sonnet-4-6", "messages": [{"role": "user", "content": "hi"}]})";
  struct Case {
    const char* name;
    std::vector<HttpHeader> headers;
    std::string body;
    int status;
    std::string error_type;
  };
  const HttpHeader version{"anthropic-version", "2023-06-01"};
  for (const Case& c :
       {Case{"accepted", {{"x-api-key", "right-key"}, version}, with_max, 200, ""},
        Case{"no max_tokens",
             {{"x-api-key", "right-key"}, version},
             without_max,
             400,
             "invalid_request_error"},
        Case{"wrong key", {{"x-api-key", "wrong"}, version}, with_max, 401, "authentication_error"},
        Case{"no key", {version}, with_max, 401, "authentication_error"},
        Case{"no version header",
             {{"x-api-key", "right-key"}},
             with_max,
             400,
             "invalid_request_error"}}) {
    SCOPED_TRACE(c.name);
    HttpResponse response = Post(url, c.headers, c.body);
    EXPECT_EQ(response.status, c.status) << response.body;
    if (c.status != 200) EXPECT_EQ(json::parse(response.body)["error"]["type"], c.error_type);
  }
}

TEST(FakeAi, RulesAnswerInOrderAndTheLogRecordsEachRequest) {
  json scenario = {{"rules",
                    {{{"match", "audit"}, {"times", 1}, {"status", 429}},
                     {{"match", "audit"},
                      {"answer", {{"issues", json::array()}}},
                      {"usage", {{"input_tokens", 7}, {"output_tokens", 3}}}},
                     {{"match", "silent"}, {"text", nullptr}, {"usage", nullptr}}}},
                   {"default", {{"text", ""}}}};
  FakeAiProcess fake(scenario);
  auto send = [&](const std::string& prompt) {
    json body = {
        {"model", "gpt-4o"},
        {"messages", {{{"role", "user"}, {"content", {{{"type", "text"}, {"text", prompt}}}}}}}};
    return Post(fake.base_url() + "/v1/chat/completions",
                {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}}, body.dump());
  };
  HttpResponse limited = send("run the audit");
  HttpResponse answered = send("run the audit again");
  HttpResponse fallback = send("something else");
  HttpResponse silent = send("stay silent");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(json::parse(limited.body)["error"]["code"], "rate_limit_exceeded");
  json answer = json::parse(answered.body);
  EXPECT_EQ(answer["choices"][0]["message"]["content"], R"({"issues":[]})");
  EXPECT_EQ(answer["usage"]["prompt_tokens"], 7);
  EXPECT_EQ(answer["usage"]["completion_tokens"], 3);
  EXPECT_EQ(json::parse(fallback.body)["choices"][0]["message"]["content"], "");
  json no_text = json::parse(silent.body);
  EXPECT_TRUE(no_text["choices"][0]["message"]["content"].is_null());
  EXPECT_FALSE(no_text.contains("usage"));

  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0]["rule"], 0);
  EXPECT_EQ(requests[1]["rule"], 1);
  EXPECT_EQ(requests[2]["rule"], "default");
  EXPECT_EQ(requests[0]["status"], 429);
  EXPECT_EQ(requests[1]["service"], "openai");
  EXPECT_EQ(requests[1]["prompt"], "run the audit again");
  EXPECT_EQ(requests[1]["headers"]["authorization"], "Bearer k");
  EXPECT_EQ(requests[1]["body"]["model"], "gpt-4o");
  EXPECT_GE(requests[1]["time_answered"].get<double>(), requests[1]["time_received"].get<double>());
}

// Fan-out benchmarks measure the program only if the fake serves a whole
// burst of slow answers at once. The answers take a second, so that even a
// loaded machine gets every request of the burst sent within the delay.
TEST(FakeAi, ServesABurstOfSlowAnswersAtOnce) {
  constexpr int COUNT = 100;
  FakeAiProcess fake(json{{"default", {{"answer", {{"ok", true}}}, {"delay_ms", 1000}}}});
  const std::string body =
      R"({"model": "claude-sonnet-4-6", "max_tokens": 5, "messages": [{"role": "user", "content": "hi"}]})";
  int answered = 0;
  auto start = std::chrono::steady_clock::now();
  RunToCompletion([&]() -> Task<void> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    std::vector<Task<void>> requests;
    // Coroutine lambdas take what they use as parameters: captures would die with the lambda.
    auto one = [](HttpClient& client, HttpRequest request, int& answered) -> Task<void> {
      HttpResponse response = co_await client.Send(std::move(request));
      answered += response.status == 200;
    };
    for (int i = 0; i < COUNT; ++i) {
      HttpRequest request;
      request.url = fake.base_url() + "/v1/messages";
      request.headers = {{"x-api-key", "k"}, {"anthropic-version", "2023-06-01"}};
      request.body = body;
      requests.push_back(one(*client, std::move(request), answered));
    }
    co_await testing::AwaitAll(std::move(requests));
  }());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(answered, COUNT);
  json stats = json::parse(RunToCompletion([&]() -> Task<std::string> {
    auto client = MakeCurlHttpClient(co_await asio::this_coro::executor);
    HttpRequest request;
    request.method = "GET";
    request.url = fake.base_url() + "/__stats";
    co_return (co_await client->Send(std::move(request))).body;
  }()));
  EXPECT_EQ(stats["requests"], COUNT);
  EXPECT_EQ(stats["peak_in_flight"], COUNT);
  EXPECT_EQ(stats["in_flight"], 0);
  std::printf("fake_ai: %d requests answered after 1 s each: %.3f s (%.2f answer delays)\n", COUNT,
              seconds, seconds);
}

namespace service_rules {

// A PNG signature and header claiming width x height, padded to `bytes`:
// enough for the checks that read only the header.
std::string PngClaiming(int width, int height, std::size_t bytes = 0) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (int value : {width, height})
    for (int shift : {24, 16, 8, 0}) png += static_cast<char>((value >> shift) & 0xff);
  png += std::string("\x08\x02\0\0\0", 5);
  if (png.size() < bytes) png.resize(bytes, '\0');
  return Base64Encode(png);
}

json AnthropicBody(const std::string& model, long long max_tokens,
                   const std::vector<std::string>& images, const std::string& text = "look") {
  json content = json::array({{{"type", "text"}, {"text", text}}});
  for (const auto& image : images)
    content.push_back(
        {{"type", "image"},
         {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", image}}}});
  return {{"model", model},
          {"max_tokens", max_tokens},
          {"messages", {{{"role", "user"}, {"content", content}}}}};
}

json OpenAiBody(const std::string& model, json extra = json::object()) {
  json body = {
      {"model", model},
      {"messages", {{{"role", "user"}, {"content", {{{"type", "text"}, {"text", "hi"}}}}}}}};
  body.update(extra);
  return body;
}

json GeminiBody(const std::vector<std::string>& images) {
  json parts = json::array({{{"text", "look"}}});
  for (const auto& image : images)
    parts.push_back({{"inline_data", {{"mime_type", "image/png"}, {"data", image}}}});
  return {{"contents", {{{"role", "user"}, {"parts", parts}}}}};
}

}  // namespace service_rules

TEST(FakeAi, RefusesWhatTheDocumentedRulesForbidInEachServicesWords) {
  using namespace service_rules;
  FakeAiProcess fake(json{{"default", {{"answer", {{"ok", true}}}}}});
  const std::string anthropic = fake.base_url() + "/v1/messages";
  const std::string openai = fake.base_url() + "/v1/chat/completions";
  const HttpHeader json_type{"Content-Type", "application/json"};
  const std::vector<HttpHeader> anthropic_headers = {
      {"x-api-key", "k"}, {"anthropic-version", "2023-06-01"}, json_type};
  const std::vector<HttpHeader> openai_headers = {{"Authorization", "Bearer k"}, json_type};
  const std::vector<HttpHeader> gemini_headers = {{"x-goog-api-key", "k"}, json_type};
  const std::string small = PngClaiming(100, 100);
  struct Case {
    std::string name;
    std::string url;
    std::vector<HttpHeader> headers;
    json body;
    int status;
    std::string where;  // "error.type", "error.code" or "error.status"
    std::string value;
    std::string message_part;
  };
  const Case cases[] = {
      {"a model Anthropic retired", anthropic, anthropic_headers,
       AnthropicBody("claude-3-7-sonnet-latest", 10, {}), 404, "type", "not_found_error",
       "model: claude-3-7-sonnet-latest"},
      {"more output than the model allows", anthropic, anthropic_headers,
       AnthropicBody("claude-sonnet-4-6", 100000, {}), 400, "type", "invalid_request_error",
       "100000 > 64000, which is the maximum allowed number of output tokens"},
      {"a side over 8000 px", anthropic, anthropic_headers,
       AnthropicBody("claude-sonnet-4-6", 10, {PngClaiming(1280, 8001)}), 400, "type",
       "invalid_request_error", "exceed max allowed size: 8000 pixels"},
      {"a side over 2000 px among 21 pictures", anthropic, anthropic_headers,
       AnthropicBody("claude-sonnet-4-6", 10,
                     [&] {
                       std::vector<std::string> many(20, small);
                       many.push_back(PngClaiming(2001, 10));
                       return many;
                     }()),
       400, "type", "invalid_request_error", "for many-image requests: 2000 pixels"},
      {"a picture over 5 MB", anthropic, anthropic_headers,
       AnthropicBody("claude-sonnet-4-6", 10, {PngClaiming(100, 100, 4 * 1024 * 1024)}), 400,
       "type", "invalid_request_error", "image exceeds 5 MB maximum"},
      {"a request over 32 MB", anthropic, anthropic_headers,
       AnthropicBody("claude-sonnet-4-6", 10, {}, std::string(33 * 1024 * 1024, 'a')), 413, "type",
       "request_too_large", "maximum allowed number of bytes"},
      {"max_tokens for a reasoning model", openai, openai_headers,
       OpenAiBody("gpt-5.2", {{"max_tokens", 100}}), 400, "code", "unsupported_parameter",
       "Use 'max_completion_tokens' instead."},
      {"a temperature for a reasoning model", openai, openai_headers,
       OpenAiBody("gpt-5.2", {{"temperature", 0.2}}), 400, "code", "unsupported_value",
       "Only the default (1) value is supported."},
      {"a model OpenAI does not offer", openai, openai_headers, OpenAiBody("gpt-3.5-turbo"), 404,
       "code", "model_not_found", "The model `gpt-3.5-turbo` does not exist"},
      {"a model Gemini does not offer",
       fake.base_url() + "/v1/models/gemini-2.5-flash:generateContent", gemini_headers,
       GeminiBody({small}), 404, "status", "NOT_FOUND", "models/gemini-2.5-flash is not found"},
      {"inline data over 20 MB", fake.base_url() + "/v1/models/gemini-3-flash:generateContent",
       gemini_headers, GeminiBody({PngClaiming(100, 100, 16 * 1024 * 1024)}), 400, "status",
       "INVALID_ARGUMENT", "Request payload size exceeds the limit: 20971520 bytes."},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    HttpResponse response = Post(test.url, test.headers, test.body.dump());
    EXPECT_EQ(response.status, test.status);
    json error = json::parse(response.body)["error"];
    EXPECT_EQ(error[test.where], test.value) << response.body;
    EXPECT_NE(error["message"].get<std::string>().find(test.message_part), std::string::npos)
        << response.body;
  }
  // The same requests within the rules are answered.
  EXPECT_EQ(
      Post(anthropic, anthropic_headers,
           AnthropicBody("claude-sonnet-4-6", 64000, std::vector<std::string>(20, small)).dump())
          .status,
      200);
  EXPECT_EQ(Post(openai, openai_headers,
                 OpenAiBody("gpt-5.2", {{"max_completion_tokens", 100}, {"temperature", 1}}).dump())
                .status,
            200);
}

TEST(FakeAi, ServesTheModelListsOfTheScenarioAndCutsAnswersAtTheOutputLimit) {
  using namespace service_rules;
  json scenario = {
      {"models",
       {{"anthropic", {{{"id", "claude-sonnet-9"}, {"created", 1800000000}}, "claude-opus-9"}},
        {"openai", {{"status", 401}}},
        {"gemini", {{"body", "not a list"}}}}},
      {"rules", {{{"match", "long"}, {"truncate", true}, {"text", "0123456789"}}}},
      {"default", {{"answer", {{"ok", true}}}}}};
  FakeAiProcess fake(scenario);
  const std::vector<HttpHeader> anthropic_headers = {{"x-api-key", "k"},
                                                     {"anthropic-version", "2023-06-01"}};
  HttpResponse listed = Post(fake.base_url() + "/v1/models", anthropic_headers, "", "GET");
  ASSERT_EQ(listed.status, 200);
  json data = json::parse(listed.body)["data"];
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0]["id"], "claude-sonnet-9");
  EXPECT_EQ(data[0]["created_at"], "2027-01-15T08:00:00Z");
  HttpResponse refused =
      Post(fake.base_url() + "/v1/models", {{"Authorization", "Bearer k"}}, "", "GET");
  EXPECT_EQ(refused.status, 401);
  EXPECT_EQ(json::parse(refused.body)["error"]["code"], "invalid_api_key");
  HttpResponse garbled =
      Post(fake.base_url() + "/v1beta/models", {{"x-goog-api-key", "k"}}, "", "GET");
  EXPECT_EQ(garbled.status, 200);
  EXPECT_EQ(garbled.body, "not a list");
  // The scenario's list is what the calls may name.
  EXPECT_EQ(Post(fake.base_url() + "/v1/messages", anthropic_headers,
                 AnthropicBody("claude-sonnet-4-6", 10, {}).dump())
                .status,
            404);
  HttpResponse cut = Post(fake.base_url() + "/v1/messages", anthropic_headers,
                          AnthropicBody("claude-opus-9", 10, {}, "a long answer").dump());
  ASSERT_EQ(cut.status, 200);
  json answer = json::parse(cut.body);
  EXPECT_EQ(answer["stop_reason"], "max_tokens");
  EXPECT_EQ(answer["content"][0]["text"], "01234");
}

}  // namespace
}  // namespace vantrel
