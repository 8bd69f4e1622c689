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
  // The fixture's error is the value named by the AI-unavailable constant.
  EXPECT_EQ(result.error, AI_UNAVAILABLE_ERROR);
  EXPECT_EQ(ToFileJson(ToJson(result)), text);
}

TEST(TestResultTest, WithoutAnErrorTheResultHasNoErrorKey) {
  ordered_json json = ordered_json::parse(testing::RecordFixtureText("results.json"));
  json.erase("error");
  TestResult result;
  FromJson(json, result, JsonPath("results.json"));
  // With the key removed, the error reads as nullopt, and writing back leaves the key out again,
  // so the result equals the edited input.
  EXPECT_EQ(result.error, std::nullopt);
  EXPECT_EQ(ToJson(result), json);
}

TEST(TestResultTest, AWrongTypedOrMissingFieldNamesItsPath) {
  const ordered_json good = ordered_json::parse(testing::RecordFixtureText("results.json"));
  // Strict reading refuses a text success, a number reason, a list summary and a boolean error;
  // removing success or summary gives "missing".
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

// Counting and reporting read hand-edited and older files too: only a
// boolean success is needed, other values are shown as they are.
TEST(TestResultTest, ReadBackKeepsAnyFileWithAVerdict) {
  // A case without an expected result means read-back must refuse that file.
  struct Case {
    const char* text;
    std::optional<TestResult> expected;
  };
  // A success alone leaves every other field at its default. Reason 3 turns into the text "3", a
  // null summary stays default, and a null error becomes an empty text, unlike a missing one. The
  // stored error text reads as the constant, and a list summary is kept as its compact dump
  // ["a",1]. A text success, no success, a list and null each give nothing.
  const std::vector<Case> cases = {
      {R"({"success": true})", TestResult{.success = true}},
      {R"({"success": false, "reason": 3, "summary": null, "error": null})",
       TestResult{.success = false, .reason = "3", .error = ""}},
      {R"({"success": false, "reason": "r", "summary": "s", "error": "ai_unavailable"})",
       TestResult{.success = false, .reason = "r", .summary = "s", .error = AI_UNAVAILABLE_ERROR}},
      {R"({"success": false, "summary": ["a", 1]})",
       TestResult{.success = false, .summary = R"(["a",1])"}},
      {R"({"success": "yes", "reason": "r"})", std::nullopt},
      {R"({"reason": "r", "error": "ai_unavailable"})", std::nullopt},
      {R"([true])", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TestResult> read = ResultReadBack(ordered_json::parse(c.text));
    // Presence must match first, so the fields below are only read when both sides hold a result.
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (!read) continue;
    EXPECT_EQ(read->success, c.expected->success);
    EXPECT_EQ(read->reason, c.expected->reason);
    EXPECT_EQ(read->summary, c.expected->summary);
    EXPECT_EQ(read->error, c.expected->error);
  }
}

}  // namespace
}  // namespace vantrel
