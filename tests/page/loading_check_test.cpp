// CheckLoading against the fake AI service.
#include "page/loading_check.h"

#include <gtest/gtest.h>

#include "ai/request.h"
#include "support/base64.h"
#include "support/image.h"
#include "tests/support/fake_ai_client.h"

namespace vantrel {
namespace {

using testing::FakeAiClient;
using testing::RecordingLog;

// The text each fake rule looks for in the request that CheckLoading sends.
const char* const LOADING_MATCH = "still loading";

std::string SmallPng() {
  Image image{4, 4, 3, std::vector<unsigned char>(48, 128)};
  return Base64Encode(EncodePng(image));
}

// A rule that answers only once, so the rules given in order serve one check after another.
ordered_json Once(ordered_json answer) {
  return {{"match", LOADING_MATCH}, {"times", 1}, {"answer", std::move(answer)}};
}

TEST(CheckLoadingTest, WaitTimesAreMadeUsable) {
  FakeAiClient ai({Once({{"is_loading", true}, {"reason", "spinner"}, {"wait_time", 10}}),
                   Once({{"is_loading", true}, {"reason", "spinner"}, {"wait_time", 0}}),
                   Once({{"is_loading", true}, {"reason", "spinner"}, {"wait_time", "1.5"}}),
                   Once({{"is_loading", true}, {"reason", "spinner"}, {"wait_time", "soon"}}),
                   Once({{"is_loading", false}})});
  // Traced from the fake answers: 10 is cut to the 3.0 s ceiling, 0 is raised to the 0.1 s floor,
  // the text "1.5" is parsed, and "soon" cannot be parsed and takes the 0.25 s default.
  const double expected[] = {3.0, 0.1, 1.5, 0.25};
  RecordingLog log;
  for (double wait : expected) {
    SCOPED_TRACE(wait);
    auto answer = RunToCompletion(CheckLoading(ai.Context(), SmallPng(), log));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->wait_time.count(), wait);
    EXPECT_EQ(answer->reason, "spinner");
  }
  // Neither reason nor wait time: the defaults.
  auto answer = RunToCompletion(CheckLoading(ai.Context(), SmallPng(), log));
  ASSERT_TRUE(answer.has_value());
  EXPECT_FALSE(answer->is_loading);
  EXPECT_EQ(answer->reason, "No reason provided.");
  EXPECT_EQ(answer->wait_time.count(), 0.25);
  EXPECT_TRUE(log.Wrote("Attempting to check if the page is still loading..."));

  const auto requests = ai.Requests();
  ASSERT_EQ(requests.size(), 5u);
  // The first prompt states the allowed range, which matches the bounds LoadingWaitTime enforces
  // on the answer.
  EXPECT_NE(requests[0].dump().find("[0.1 .. 3.0]"), std::string::npos);
}

TEST(CheckLoadingTest, UnusableAnswersFailTheCheckQuietly) {
  // An answer without the is_loading flag and a reply that is plain text both yield no result plus
  // a log line and a recorded error instead of a throw.
  const ordered_json rules[] = {
      Once({{"reason", "no flag"}}),
      {{"match", LOADING_MATCH}, {"text", "I cannot tell."}},
  };
  for (const auto& rule : rules) {
    SCOPED_TRACE(rule.dump());
    FakeAiClient ai({rule});
    RecordingLog log;
    EXPECT_FALSE(RunToCompletion(CheckLoading(ai.Context(), SmallPng(), log)).has_value());
    EXPECT_TRUE(log.Wrote("LLM failed to check if page is loading ... skipping check."));
    EXPECT_FALSE(log.errors.empty());
  }
}

TEST(LoadingWaitTimeTest, ConvertsAndBoundsAnswers) {
  // Booleans, null and texts that are not plain numbers, such as "2s" or "nan", take 0.25; a
  // negative value rises to 0.1 and "inf" is cut to 3.0; spaces around a number are ignored.
  const std::pair<ordered_json, double> cases[] = {
      {10, 3.0},    {0, 0.1},  {"1.5", 1.5}, {"soon", 0.25},  {0.5, 0.5},    {" 2 ", 2.0},
      {"2s", 0.25}, {-1, 0.1}, {true, 0.25}, {nullptr, 0.25}, {"nan", 0.25}, {"inf", 3.0},
  };
  for (const auto& [value, seconds] : cases) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(LoadingWaitTime(&value).count(), seconds);
  }
  // A missing value, passed as a null pointer, also gets the 0.25 default.
  EXPECT_EQ(LoadingWaitTime(nullptr).count(), 0.25);
}

}  // namespace
}  // namespace vantrel
