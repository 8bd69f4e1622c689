// The request layer: retries with back-off, lenient JSON, missing answers.
#include "ai/request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "ai/ai_services.h"
#include "support/progress.h"
#include "tests/ai/ai_test_support.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel::testing {
namespace {

constexpr const char* ANSWER_PREFIX = R"({"content":[{"type":"text","text":)";

// An Anthropic answer whose text is text.
ScriptedReply Answer(const std::string& text) {
  return {200, ANSWER_PREFIX + json(text).dump() +
                   R"(}],"usage":{"input_tokens":2,"output_tokens":1}})"};
}

// The requests' waits are recorded (in seconds) unless a test waits its own way.
class RequestTest : public ::testing::Test {
 protected:
  Client& Install(std::vector<ScriptedReply> replies) {
    return Install(KeyOptions(ProviderKind::kAnthropic, "claude", "k"), std::move(replies));
  }
  Client& Install(ClientOptions config, std::vector<ScriptedReply> replies) {
    script_ = std::make_unique<ScriptedHttp>(std::move(replies));
    client_ = std::make_unique<Client>(std::move(config), script_->Factory());
    return *client_;
  }

  AiContext Ai() { return {*client_, ledger_, *progress_, clock_}; }

  std::optional<ordered_json> Json(RequestOptions options = {}) {
    return RunToCompletion(RequestJson(Ai(), "Give JSON.", std::nullopt, std::nullopt, options));
  }

  std::unique_ptr<ScriptedHttp> script_;
  std::unique_ptr<Client> client_;
  UsageLedger ledger_;
  QuietProgress quiet_;
  Progress* progress_ = &quiet_;
  std::vector<double> waits_;
  RetryClockOf::WaitFunction wait_ = [this](std::chrono::milliseconds wait) -> Task<void> {
    waits_.push_back(std::chrono::duration<double>(wait).count());
    co_return;
  };
  RetryClockOf clock_{[this](std::chrono::milliseconds wait) { return wait_(wait); }};
};

TEST_F(RequestTest, RateLimitedOnEveryAttemptGivesUpAfterSixAttemptsAndFiveWaits) {
  Client& client = Install(
      {{429, R"({"type":"error","error":{"type":"rate_limit_error","message":"slow down"}})"}});
  EXPECT_EQ(Json(), std::nullopt);
  EXPECT_EQ(script_->requests.size(), 6u);
  ASSERT_EQ(waits_.size(), 5u);
  for (std::size_t i = 0; i < waits_.size(); ++i) {
    double n = static_cast<double>(i + 1);
    EXPECT_GE(waits_[i], std::pow(2.0, n) - n);
    EXPECT_LE(waits_[i], std::pow(2.0, n) + n);
  }
  const Usage& usage = *client.usage();
  EXPECT_EQ(usage.num_calls, 6);
  EXPECT_EQ(usage.failed_calls, 6);
  EXPECT_EQ(usage.num_retries, 6);
  EXPECT_EQ(usage.extract_failed, 1);
}

TEST_F(RequestTest, OneRateLimitThenAnAnswerGivesTheObjectAfterOneWait) {
  Install({{429, ""}, Answer(R"({"page_type": "login"})")});
  EXPECT_EQ(Json(), ordered_json::parse(R"({"page_type": "login"})"));
  ASSERT_EQ(waits_.size(), 1u);
  EXPECT_GE(waits_[0], 1.0);
  EXPECT_LE(waits_[0], 3.0);
}

// Waiting mends no answer: an unusable one is asked again at once, as many
// times as a failed call would be.
TEST_F(RequestTest, AnUnusableAnswerIsAskedAgainAtOnceABoundedNumberOfTimes) {
  struct Case {
    std::vector<ScriptedReply> replies;
    std::optional<ordered_json> expected;
    std::size_t requests;
  };
  const std::vector<Case> cases = {
      {{Answer(R"({"other": 1})")}, std::nullopt, 6u},
      {{Answer(R"({"other": 1})"), Answer(R"({"page_type": "login"})")},
       ordered_json::parse(R"({"page_type": "login"})"),
       2u},
  };
  for (const Case& c : cases) {
    Install(c.replies);
    waits_.clear();
    EXPECT_EQ(Json({.required_keys = {"page_type"}}), c.expected);
    EXPECT_EQ(script_->requests.size(), c.requests);
    EXPECT_TRUE(waits_.empty()) << "no back-off for an answer that came";
  }
}

TEST_F(RequestTest, RequestObjectGivesOnlyAnObjectAndSaysWhyItGaveNothing) {
  struct Case {
    const char* answer;
    std::optional<ordered_json> expected;
    std::string why;  // what failure receives
  };
  const std::vector<Case> cases = {
      {R"({"page_type": "login"})", ordered_json::parse(R"({"page_type": "login"})"), "untouched"},
      {R"([{"page_type": "login"}])", std::nullopt, "the answer is not a JSON object"},
      {"42", std::nullopt, "the answer is not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Install({Answer(c.answer)});
    std::string why = "untouched";
    EXPECT_EQ(RunToCompletion(RequestObject(Ai(), "Give JSON.", std::nullopt, {.failure = &why})),
              c.expected);
    EXPECT_EQ(why, c.why);
  }
}

// Each wait shows on the progress display while it lasts, worded after its
// cause, and is gone once the request has its answer.
TEST_F(RequestTest, RetryWaitsShowOnTheProgressDisplayWhileTheyLast) {
  std::ostringstream log;
  Progress progress({.mode = ProgressMode::kLines}, log);
  progress_ = &progress;
  progress.BeginPhase("Static checks");
  std::vector<std::string> shown;
  wait_ = [&](std::chrono::milliseconds) -> Task<void> {
    shown.push_back(progress.Line());
    co_return;
  };
  Install({{429, "", {}, {{"retry-after", "3"}}},
           {503, "", {}, {{"retry-after", "2"}}},
           {529, "", {}, {{"retry-after", "1"}}},
           Answer(R"({"ok": true})")});
  EXPECT_EQ(Json(), ordered_json::parse(R"({"ok": true})"));
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Static checks · rate-limited, retrying in 3 s (retry 1/5)",
                       "Static checks · service error 503, retrying in 2 s (retry 2/5)",
                       "Static checks · rate-limited, retrying in 1 s (retry 3/5)"}));
  EXPECT_EQ(progress.Line(), "Static checks");
}

TEST_F(RequestTest, ARequestWaitingToRetryLetsTheOthersInFlightGoOn) {
  // A real timer, scaled down: the first retry waits 20 to 60 ms.
  wait_ = [](std::chrono::milliseconds wait) {
    return SleepFor(std::chrono::microseconds(wait.count() * 20));
  };
  ScriptedReply second = Answer(R"({"who": "second"})");
  second.delay = std::chrono::milliseconds(5);
  Install(
      {{429, "", std::chrono::milliseconds(1)}, second, Answer(R"({"who": "first, retried"})")});
  std::vector<std::string> events;
  auto ask = [&](std::string name) -> Task<void> {
    auto answer = co_await RequestJson(Ai(), name);
    events.push_back(name + " answered " + (answer ? answer->dump() : "nothing"));
  };
  asio::io_context loop;
  asio::co_spawn(loop, ask("first"), asio::detached);
  asio::co_spawn(loop, ask("second"), asio::detached);
  loop.run();
  ASSERT_EQ(script_->requests.size(), 3u);
  EXPECT_EQ(events, (std::vector<std::string>{R"(second answered {"who":"second"})",
                                              R"(first answered {"who":"first, retried"})"}));
}

// The service's Retry-After replaces the back-off's wait, in either of its
// forms, never longer than the back-off's longest wait.
TEST_F(RequestTest, RetryAfterIsHonouredUpToTheLongestBackOff) {
  const auto in_ten_seconds = std::chrono::system_clock::to_time_t(
      std::chrono::system_clock::now() + std::chrono::seconds(10));
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", std::gmtime(&in_ten_seconds));
  const std::string limited =
      R"({"type":"error","error":{"type":"rate_limit_error","message":"x"}})";
  Install({{429, limited, {}, {{"retry-after", "3"}}},
           {529, limited, {}, {{"Retry-After", date}}},
           {429, limited, {}, {{"retry-after", "3600"}}},
           {429, limited, {}, {{"retry-after", "soon"}}},
           Answer(R"({"ok": true})")});
  EXPECT_EQ(Json(), ordered_json::parse(R"({"ok": true})"));
  ASSERT_EQ(waits_.size(), 4u);
  EXPECT_EQ(waits_[0], 3.0);
  EXPECT_GT(waits_[1], 7.0);
  EXPECT_LE(waits_[1], 10.0);
  EXPECT_EQ(waits_[2], std::pow(2.0, 5) + 5) << "capped at the longest back-off";
  EXPECT_GE(waits_[3], std::pow(2.0, 4) - 4) << "an unreadable header leaves the back-off";
  EXPECT_LE(waits_[3], std::pow(2.0, 4) + 4);
}

// A refused key is final: no retry, no wait, and every later request fails
// the same way without reaching the service.
TEST_F(RequestTest, ARefusedKeyRaisesAtOnceAndStaysRefused) {
  Install(
      {{401,
        R"({"type":"error","error":{"type":"authentication_error","message":"authentication failed"}})"}});
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Json();
      ADD_FAILURE() << "no refusal";
    } catch (const AuthenticationError& refused) {
      EXPECT_STREQ(refused.what(),
                   "Anthropic refused the credentials (error 401: authentication failed).");
    }
  }
  EXPECT_EQ(script_->requests.size(), 1u);
  EXPECT_TRUE(waits_.empty());
  EXPECT_EQ(client_->credential_refusal(),
            "Anthropic refused the credentials (error 401: authentication failed).");
}

// A service that accepts and never answers costs the client's time-out per
// attempt, and the time-out is retried like an overload.
TEST_F(RequestTest, ATimedOutCallIsRetriedLikeAnOverload) {
  FakeAiProcess silent({{"default", {{"delay_ms", 5000}, {"answer", {{"ok", true}}}}}});
  ClientOptions config = KeyOptions(ProviderKind::kAnthropic, "claude-sonnet-4-6", "k");
  config.timeout = std::chrono::milliseconds(300);
  setenv("ANTHROPIC_BASE_URL", silent.base_url().c_str(), 1);
  client_ = std::make_unique<Client>(std::move(config));
  unsetenv("ANTHROPIC_BASE_URL");
  RequestOptions options;
  options.num_retries = 1;
  // Waited out, each attempt would have had the service's answer.
  EXPECT_EQ(Json(options), std::nullopt);
  EXPECT_EQ(silent.Requests().size(), 0u) << "no attempt was answered";
  EXPECT_EQ(waits_.size(), 1u);
  EXPECT_EQ(client_->usage()->num_retries, 2);
}

TEST_F(RequestTest, AnswersAreReadLeniently) {
  struct Case {
    std::string answer;
    std::optional<ordered_json> expected;
  };
  const Case cases[] = {
      {"Here it is:\n```json\n{\"b\": 1, \"a\": [1, 2]}\n```\nAnything else?",
       ordered_json::parse(R"({"b": 1, "a": [1, 2]})")},
      {"I cannot help with that.", ordered_json("")},
      {"", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.answer);
    Client& client = Install({Answer(test.answer)});
    auto value = Json();
    EXPECT_EQ(value, test.expected);
    if (value && value->is_object()) EXPECT_EQ(value->begin().key(), "b");  // answer order
    EXPECT_EQ(script_->requests.size(), 1u);
    EXPECT_TRUE(waits_.empty());
    EXPECT_EQ(client.usage()->extract_failed, 0);
  }
}

TEST_F(RequestTest, TextAnswersComeBackAsTheyWere) {
  Install({Answer("not { json")});
  auto text = RunToCompletion(RequestText(Ai(), "Say something."));
  EXPECT_EQ(text, "not { json");
}

TEST_F(RequestTest, FailuresGiveNothingUnlessAskedToRaise) {
  // OpenAI's 400 is a client error: it fails the call.
  Client& client = Install(KeyOptions(ProviderKind::kOpenAI, "gpt-4o", "k"),
                           {{400, R"({"error":{"message":"bad"}})"}});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(Json(), std::nullopt);
  EXPECT_EQ(client.usage()->extract_failed, 1);
  try {
    Json({.should_raise = true});
    ADD_FAILURE() << "nothing raised";
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(), "LLM client call error.");
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(client.usage()->extract_failed, 1);
  EXPECT_EQ(script_->requests.size(), 2u);
  EXPECT_TRUE(waits_.empty());
}

TEST_F(RequestTest, PreconditionsAlwaysReachTheCaller) {
  try {
    AiServices none;
    none.ContextFor(quiet_);
    ADD_FAILURE();
  } catch (const Error& failure) {
    EXPECT_STREQ(failure.what(), "AI Engine client not initialized.");
  }
  Install({Answer("{}")});
  for (int retries : {0, -1}) {
    try {
      Json({.num_retries = retries});
      ADD_FAILURE();
    } catch (const Error& failure) {
      EXPECT_EQ(failure.what(),
                "Invalid number of retries provided for Request: " + std::to_string(retries));
    }
  }
  EXPECT_TRUE(script_->requests.empty());
}

TEST_F(RequestTest, TheBackOffGrowsExponentiallyWithJitter) {
  for (int n = 1; n <= 5; ++n) {
    double low = std::pow(2.0, n) + n;
    double high = std::pow(2.0, n) - n;
    for (int draw = 0; draw < 200; ++draw) {
      double wait = std::chrono::duration<double>(RetryBackoff(n)).count();
      ASSERT_GE(wait, std::pow(2.0, n) - n);
      ASSERT_LE(wait, std::pow(2.0, n) + n);
      low = std::min(low, wait);
      high = std::max(high, wait);
    }
    EXPECT_GT(high - low, n * 0.5) << "no jitter at retry " << n;
  }
}

}  // namespace
}  // namespace vantrel::testing
