// The record of a page's static audits reads check_summary.json as the
// checker writes it and writes it back byte for byte; a wrong-typed field
// names its path.
#include "audit/check_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/field_error_cases.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

// Parses the fixture with its path rooted at the file name and checks a sample of fields. The last
// check compares the written text with the fixture byte for byte, so any change to field order or
// formatting in ToJson or ToFileJson breaks it.
TEST(CheckSummaryTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("check_summary.json");
  // Stops early if the fixture could not be read, because parsing empty text would only report a
  // parse failure.
  ASSERT_FALSE(text.empty());
  CheckSummary record;
  FromJson(ordered_json::parse(text), record, JsonPath("check_summary.json"));
  EXPECT_EQ(record.checks_performed.size(), 4u);
  // This is an ASSERT rather than an EXPECT because index 1 is read next, and with fewer entries
  // that access would be out of range.
  ASSERT_EQ(record.checks_with_issues.size(), 2u);
  EXPECT_EQ(record.checks_with_issues[1].check, "Content Audit");
  EXPECT_EQ(record.checks_with_issues[1].issue_titles,
            std::vector<std::string>{"No way to recover a forgotten password"});
  EXPECT_EQ(record.page_types_detected, std::vector<std::string>{"form"});
  EXPECT_EQ(record.total_issues_found, 3);
  EXPECT_EQ(record.failed_audits, 1);
  EXPECT_FALSE(record.executive_summary_computed);
  EXPECT_EQ(ToFileJson(ToJson(record)), text);
}

// Each case gives a JSON pointer into the fixture, the value put there, and the full error
// expected. With std::nullopt the expected error is "missing". Messages write fields with dots and
// list items as [index], starting from the root name passed last.
TEST(CheckSummaryTest, AWrongTypedOrMissingFieldNamesItsPath) {
  testing::ExpectFieldErrors<CheckSummary>(
      ordered_json::parse(testing::RecordFixtureText("check_summary.json")),
      {
          {"/total_issues_found", "3",
           "check_summary.json.total_issues_found: expected a whole number, not a text"},
          {"/checks_with_issues/0/issue_titles", "one",
           "check_summary.json.checks_with_issues[0].issue_titles: expected a list, not a text"},
          {"/checks_performed/1", 2,
           "check_summary.json.checks_performed[1]: expected a text, not a number"},
          {"/executive_summary_computed", 0,
           "check_summary.json.executive_summary_computed: expected a boolean, not a number"},
          {"/page_types_detected", std::nullopt, "check_summary.json.page_types_detected: missing"},
      },
      "check_summary.json");
}

}  // namespace
}  // namespace vantrel
