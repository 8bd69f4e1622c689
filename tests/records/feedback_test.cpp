// Feedback reads feedback.json as the persona panel writes it and writes it
// back byte for byte; a wrong-typed field names its path.
#include "records/feedback.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

// The fixture is the text as the panel writes it, indentation included.
TEST(FeedbackTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("feedback.json");
  Feedback feedback;
  FromJson(ordered_json::parse(text), feedback, JsonPath("feedback.json"));
  ASSERT_EQ(feedback.entries.size(), 3u);
  EXPECT_EQ(feedback.entries[0].Field("name"), "Maya");
  // Field returns values as stored: persona_score stays the text "6" and a null age stays null.
  EXPECT_EQ(feedback.entries[1].Field("persona_score"), "6");
  EXPECT_TRUE(feedback.entries[1].Field("age").is_null());
  EXPECT_EQ(feedback.entries[2].Field("key"), "p_4f2a");
  EXPECT_EQ(feedback.failed_requests, 1);
  EXPECT_EQ(ToFileJson(ToJson(feedback)), text);
}

TEST(FeedbackTest, AWrongTypedOrMissingFieldNamesItsPath) {
  const ordered_json good = ordered_json::parse(testing::RecordFixtureText("feedback.json"));
  // Each case sets the value at a JSON pointer, or removes it for nullopt. The error must then
  // name the field's path, with list indices in brackets.
  testing::ExpectFieldErrors<Feedback>(
      good,
      {
          {"/user_persona_feedback/2", "Olu",
           "feedback.json.user_persona_feedback[2]: expected an object, not a text"},
          {"/user_persona_feedback", ordered_json::object(),
           "feedback.json.user_persona_feedback: expected a list, not an object"},
          {"/failed_feedback_requests", 1.5,
           "feedback.json.failed_feedback_requests: expected a whole number, not a number"},
          {"/user_persona_feedback", std::nullopt, "feedback.json.user_persona_feedback: missing"},
      },
      "feedback.json");
}

TEST(FeedbackTest, WithoutAPanelTheEntriesAndTheFailuresFollowInThatOrder) {
  Feedback feedback;
  PersonaFeedback entry;
  // Setting persona_score a second time keeps its first position but takes the new value.
  entry.Set("persona_score", 4);
  entry.Set("key", "p_1");
  entry.Set("persona_score", 5);
  feedback.entries.push_back(entry);
  feedback.failed_requests = 2;
  // Entries come before failed_feedback_requests, and the entry keeps its field order.
  EXPECT_EQ(ToJson(feedback).dump(),
            R"({"user_persona_feedback":[{"persona_score":5,"key":"p_1"}],)"
            R"("failed_feedback_requests":2})");
}

}  // namespace
}  // namespace vantrel
