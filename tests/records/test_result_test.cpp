// TestResult reads results.json as the worker writes it and writes it back
// byte for byte; a wrong-typed or missing field names its path.
#include "records/test_result.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

TEST(TestResultTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("results.json");
  TestResult result;
  FromJson(ordered_json::parse(text), result, JsonPath("results.json"));
  EXPECT_FALSE(result.success);
  EXPECT_EQ(result.summary, "Test failed to execute -> step: 2");
  EXPECT_EQ(result.error, AI_UNAVAILABLE_ERROR);
  EXPECT_EQ(ToFileJson(ToJson(result)), text);
}

TEST(TestResultTest, WithoutAnErrorTheResultHasNoErrorKey) {
  ordered_json json = ordered_json::parse(testing::RecordFixtureText("results.json"));
  json.erase("error");
  TestResult result;
  FromJson(json, result, JsonPath("results.json"));
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(ToJson(result), json);
}

TEST(TestResultTest, AWrongTypedOrMissingFieldNamesItsPath) {
  const ordered_json good = ordered_json::parse(testing::RecordFixtureText("results.json"));
  testing::ExpectFieldErrors<TestResult>(
      good,
      {
          {"/success", "false", "results.json.success: expected a boolean, not a text"},
          {"/reason", 3, "results.json.reason: expected a text, not a number"},
          {"/summary", ordered_json::array(), "results.json.summary: expected a text, not a list"},
          {"/error", true, "results.json.error: expected a text, not a boolean"},
          {"/success", std::nullopt, "results.json.success: missing"},
          {"/summary", std::nullopt, "results.json.summary: missing"},
      },
      "results.json");
}

}  // namespace
}  // namespace vantrel
