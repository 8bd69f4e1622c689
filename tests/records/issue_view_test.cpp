// The issue view reads the stored keys of an issue record, leniently.
#include "records/issue_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

TEST(IssueViewTest, ReadsTheStoredKeysAndFallsBackOnMissingNullOrOddValues) {
  const ordered_json stored = ordered_json::parse(R"({
    "bug_title": "Login button hidden", "bug_type": ["Accessibility", "Layout"],
    "bug_confidence": 8, "bug_priority": 7, "bug_reasoning_why_a_bug": "Cannot log in",
    "bug_reasoning_why_not_a_bug": "", "bug_why_fix": "Users leave"})");
  // Each key here holds the wrong kind of value or none: a null title, a bare text type, text
  // confidence and priority, and no why-fix.
  const ordered_json odd = ordered_json::parse(
      R"({"bug_title": null, "bug_type": "Layout", "bug_confidence": "high", "bug_priority": "7"})");
  struct Case {
    const char* name;
    const ordered_json& issue;
    std::string title, types, confidence, why_fix;
    double priority;
  };
  // A null or missing text gives the "?" fallback, a bare type text joins to itself, a text
  // confidence is kept as it is, and a text priority reads as 0; an array gives every fallback.
  const std::vector<Case> cases = {
      {"stored record", stored, "Login button hidden", "Accessibility, Layout", "8", "Users leave",
       7},
      {"odd values", odd, "?", "Layout", "high", "?", 0},
      {"not an object", ordered_json::array(), "?", "?", "?", "?", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IssueView view(c.issue);
    EXPECT_EQ(view.Text(IssueField::kTitle, "?"), c.title);
    EXPECT_EQ(view.Joined(IssueField::kType, "?"), c.types);
    EXPECT_EQ(view.Text(IssueField::kConfidence, "?"), c.confidence);
    EXPECT_EQ(view.Text(IssueField::kWhyFix, "?"), c.why_fix);
    EXPECT_EQ(view.Number(IssueField::kPriority), c.priority);
  }
  // Field returns the stored value untouched: an empty text stays empty, and a missing key is
  // null.
  EXPECT_EQ(IssueView(stored).Field(IssueField::kWhyABug), "Cannot log in");
  EXPECT_EQ(IssueView(stored).Field(IssueField::kWhyNotABug), "");
  EXPECT_TRUE(IssueView(odd).Field(IssueField::kWhyABug).is_null());
  // Value with fallback 0 still gives the stored text "7", where Number gave 0.
  EXPECT_EQ(IssueView(odd).Value(IssueField::kPriority, 0), "7");
}

}  // namespace
}  // namespace vantrel
