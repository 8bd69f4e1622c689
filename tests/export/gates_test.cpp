// The gates' decisions and the one line each gives when it fails.
#include "export/gates.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

TEST(GatesTest, PriorityGateCountsIssuesAtOrAboveTheThreshold) {
  struct Case {
    std::vector<ordered_json> priorities;
    int threshold;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {{}, 1, std::nullopt},
      {{7, 5}, 8, std::nullopt},
      {{8}, 8, "Gate failed: 1 reviewed issue has priority 8 or more (--fail-on-priority 8)."},
      {{9, 3, 10, 8.5},
       8,
       "Gate failed: 3 reviewed issues have priority 8 or more (--fail-on-priority 8)."},
      {{10}, 10, "Gate failed: 1 reviewed issue has priority 10 or more (--fail-on-priority 10)."},
      // A priority that is not a number counts as none, as in the summary's buckets.
      {{"9", nullptr}, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<ordered_json> issues;
    for (const auto& priority : c.priorities) {
      issues.push_back({{"bug_title", "t"}, {"bug_priority", priority}});
    }
    EXPECT_EQ(PriorityGate(issues, c.threshold), c.line) << ordered_json(c.priorities).dump();
  }
  const std::vector<ordered_json> without_priority = {ordered_json::object({{"bug_title", "x"}})};
  EXPECT_FALSE(PriorityGate(without_priority, 1).has_value());
}

TEST(GatesTest, PriorityGateCountsAccessibilityRuleIssuesApart) {
  const auto issues = [](std::initializer_list<int> priorities) {
    std::vector<ordered_json> listed;
    for (int priority : priorities) listed.push_back({{"bug_priority", priority}});
    return listed;
  };
  EXPECT_EQ(PriorityGate(issues({}), 8, issues({9, 7})),
            "Gate failed: 1 accessibility rule issue has priority 8 or more "
            "(--fail-on-priority 8).");
  EXPECT_EQ(PriorityGate(issues({8}), 7, issues({9, 7})),
            "Gate failed: 1 reviewed issue and 2 accessibility rule issues have priority 7 or "
            "more (--fail-on-priority 7).");
  EXPECT_EQ(PriorityGate(issues({9}), 8, issues({5})),
            "Gate failed: 1 reviewed issue has priority 8 or more (--fail-on-priority 8).");
  EXPECT_FALSE(PriorityGate(issues({3}), 8, issues({7})).has_value());
}

TEST(GatesTest, TestGateFailsOnFailedAndBrokenTestsButNotOnTestsThatNeverRan) {
  using enum TestOutcome;
  struct Case {
    std::vector<TestOutcome> outcomes;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{kPassed, kNotRun}, std::nullopt},
      {{kPassed, kFailed}, "Gate failed: 1 executed test failed (--fail-on-test-failure)."},
      {{kFailed, kFailed}, "Gate failed: 2 executed tests failed (--fail-on-test-failure)."},
      {{kBroken}, "Gate failed: 1 test stopped without a result (--fail-on-test-failure)."},
      {{kFailed, kBroken, kBroken},
       "Gate failed: 1 executed test failed, 2 tests stopped without a result "
       "(--fail-on-test-failure)."},
  };
  for (const Case& c : cases) {
    std::vector<ExecutedTest> tests;
    for (TestOutcome outcome : c.outcomes) tests.push_back({.name = "t", .outcome = outcome});
    EXPECT_EQ(TestFailureGate(tests), c.line) << c.outcomes.size();
  }
}

TEST(GatesTest, AFailureCarriesOneLinePerFailedGate) {
  EXPECT_STREQ(GateFailure({"Gate failed: a.", "Gate failed: b."}).what(),
               "Gate failed: a.\nGate failed: b.");
}

}  // namespace
}  // namespace vantrel::testing
