// Rule issues read rule_issues.json as the rule checks write it and write it
// back byte for byte; a wrong-typed field names its path.
#include "records/rule_issue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

TEST(RuleIssueTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("rule_issues.json");
  std::vector<RuleIssue> issues;
  FromJson(ordered_json::parse(text), issues, JsonPath("rule_issues.json"));
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[0].rule_id, "image-alt");
  EXPECT_EQ(issues[0].priority, 9);
  // A selector with parts joined by " >> " stays one text.
  EXPECT_EQ(issues[0].elements[1].selector, "iframe#pay >> img.card");
  EXPECT_EQ(issues[0].screenshot, "rule_screenshots/00-image-alt.png");
  // An element's target keeps any JSON shape, here a list holding a list of two selectors.
  EXPECT_EQ(issues[1].elements[0].target, ordered_json::parse(R"([["#host", "button.buy"]])"));
  // The third issue has no screenshot and no WCAG entries; both read as empty rather than failing.
  EXPECT_EQ(issues[2].screenshot, std::nullopt);
  EXPECT_TRUE(issues[2].wcag.empty());
  EXPECT_EQ(ToFileJson(ToJson(issues)), text);
}

TEST(RuleIssueTest, AWrongTypedOrMissingFieldNamesItsPath) {
  const ordered_json good = ordered_json::parse(testing::RecordFixtureText("rule_issues.json"));
  // Unlike the shared case table, each case here sets a value, and none removes a key.
  struct Case {
    const char* pointer;
    ordered_json value;
    const char* message;
  };
  // A text priority, a number inside the type list, a null html, a boolean screenshot and a whole
  // entry turned into text each fail, naming the nested path down to the list index.
  const std::vector<Case> cases = {
      {"/1/bug_priority", "7",
       "rule_issues.json[1].bug_priority: expected a whole number, not a text"},
      {"/0/bug_type/1", 2, "rule_issues.json[0].bug_type[1]: expected a text, not a number"},
      {"/0/elements/1/html", nullptr,
       "rule_issues.json[0].elements[1].html: expected a text, not null"},
      {"/2/screenshot", false, "rule_issues.json[2].screenshot: expected a text, not a boolean"},
      {"/2", "issue", "rule_issues.json[2]: expected an object, not a text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pointer);
    ordered_json broken = good;
    // Assigning through the pointer replaces only that value in the copy of the good file.
    broken[ordered_json::json_pointer(c.pointer)] = c.value;
    std::vector<RuleIssue> issues;
    try {
      FromJson(broken, issues, JsonPath("rule_issues.json"));
      ADD_FAILURE() << "read without an error";
    } catch (const JsonFieldError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantrel
