// An issue keeps what the model answered: its keys in their order, values of
// any type, keys of the model's own; the audit's changes keep the order.
#include "records/issue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_write.h"
#include "tests/records/fixture_text.h"

namespace vantrel {
namespace {

TEST(IssueTest, ReadsAndWritesTheFileAsItWas) {
  const std::string text = testing::RecordFixtureText("all_issues.json");
  std::vector<Issue> issues;
  FromJson(ordered_json::parse(text), issues, JsonPath("all_issues.json"));
  ASSERT_EQ(issues.size(), 2u);
  // The first issue's confidence reads as the text "8", and its why-not-a-bug key gives the
  // fallback "none" passed as the second argument.
  EXPECT_EQ(issues[0].View().Text(IssueField::kConfidence), "8");
  EXPECT_EQ(issues[0].View().Text(IssueField::kWhyNotABug, "none"), "none");
  EXPECT_EQ(issues[1].View().Text(IssueField::kTitle), "404");
  // Joined puts the list entries together with a comma and a blank; its second argument is the
  // fallback.
  EXPECT_EQ(issues[1].View().Joined(IssueField::kType, ""), "Content, Navigation");
  EXPECT_EQ(issues[1].View().Number(IssueField::kPriority), 0);
  // Writing the read issues back must give the fixture text byte for byte, so key order and every
  // value survive the read.
  EXPECT_EQ(ToFileJson(ToJson(issues)), text);

  ordered_json broken = ordered_json::parse(text);
  // Replacing the second entry by a text makes the whole list fail, with that index in the path.
  broken[1] = "issue";
  try {
    FromJson(broken, issues, JsonPath("all_issues.json"));
    ADD_FAILURE() << "read without an error";
  } catch (const JsonFieldError& error) {
    EXPECT_STREQ(error.what(), "all_issues.json[1]: expected an object, not a text");
  }
}

TEST(IssueTest, ChangesKeepTheOrderOfTheKeys) {
  Issue issue;
  FromJson(ordered_json::parse(R"({"tester": "Someone", "bug_title": "t", "byline": null})"), issue,
           JsonPath());
  // Set on the present tester keeps its first place; the new audit key goes to the end.
  issue.Set(IssueField::kTester, "Aiden");
  issue.Set(IssueField::kAudit, "UI Audit");
  // Byline is null, so it is filled in its own place; the title is present, so "other" is dropped;
  // app is new and follows audit.
  issue.SetWhenMissing(IssueField::kByline, "Automated Analysis");
  issue.SetWhenMissing(IssueField::kTitle, "other");
  issue.SetWhenMissing(IssueField::kApp, "Shop");
  EXPECT_EQ(ToJson(issue).dump(),
            R"({"tester":"Aiden","bug_title":"t","byline":"Automated Analysis","audit":"UI Audit",)"
            R"("app":"Shop"})");
}

}  // namespace
}  // namespace vantrel
