// A run compared with its baseline as CI reads it: the comparison file and
// usage record, SARIF's baselineState, the JUnit mark of a newly failing
// test and the gate on new findings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/baseline_comparison.h"
#include "export/ci_results.h"
#include "export/gates.h"
#include "export/junit_report.h"
#include "export/sarif_report.h"
#include "support/event_loop.h"
#include "tests/export/result_validators.h"
#include "tests/export/run_folder_fixture.h"
#include "tests/support/fake_ai_client.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* PAGE = "http://127.0.0.1:8080/login.html";
constexpr const char* PASSED = R"({"success": true})";
constexpr const char* FAILED = R"({"success": false, "reason": "No greeting shown."})";

ordered_json Finding(const std::string& title, int priority) {
  return {{"bug_title", title},
          {"bug_priority", priority},
          {"audit", "Security Audit"},
          {"possibly_relevant_page_elements", "<form id=login>"},
          {"url", PAGE}};
}

ordered_json RuleFinding(const std::string& rule_id, const std::string& selector) {
  return {{"bug_title", "Rule " + rule_id},
          {"bug_priority", 9},
          {"audit", "Accessibility Rules"},
          {"url", PAGE},
          {"rule_based", true},
          {"rule_id", rule_id},
          {"elements", {{{"selector", selector}, {"html", "<img>"}}}}};
}

class BaselineResultsTest : public ::testing::Test {
 protected:
  BaselineResultsTest() {
    fs::create_directories(before());
    WriteReviewedIssues(before(), {Finding("Login form posts over plain HTTP", 9),
                                   Finding("Password field allows autocomplete", 6)});
    WriteJsonFile(before() / "rule_issues.json",
                  ordered_json::array({RuleFinding("image-alt", "#logo")}));
    WriteTestCase(before(), {.id = "sign-in", .results = PASSED});
    WriteTestCase(before(), {.id = "search", .results = FAILED});

    fs::create_directories(now());
    // The HTTP finding re-worded, the autocomplete one fixed, a new urgent one.
    WriteReviewedIssues(now(), {Finding("login form posts over plain HTTP!", 9),
                                Finding("Session cookie lacks the Secure flag", 8)});
    WriteJsonFile(now() / "rule_issues.json",
                  ordered_json::array({RuleFinding("image-alt", "#logo")}));
    WriteTestCase(now(), {.id = "sign-in", .results = FAILED});
    WriteTestCase(now(), {.id = "search", .results = FAILED});
  }

  std::vector<TestCase> TestCases() const {
    return TestCasesReadBack(
        ordered_json::array({{{"test_case_id", "sign-in"}, {"test_case_name", "Sign in"}},
                             {{"test_case_id", "search"}, {"test_case_name", "Search"}}}));
  }

  BaselineComparison Compare() {
    FakeAiClient ai({});
    const BaselineComparison comparison = RunToCompletion(
        CompareRunWithBaseline(now(), before(), TestCases(), ai.Context(), nullptr));
    usage_ = ai.ledger().baseline();
    return comparison;
  }

  fs::path before() const { return dir_.path() / "before"; }
  fs::path now() const { return dir_.path() / "now"; }

  TempDir dir_;
  ordered_json usage_;
};

TEST_F(BaselineResultsTest, ComparisonIsWrittenAndRecordedInTheUsage) {
  const BaselineComparison comparison = Compare();
  const ordered_json file = ReadJsonFile(now() / BASELINE_COMPARISON_FILE);
  const ordered_json counts = {{"new", 1}, {"unchanged", 2}, {"fixed", 1}};
  EXPECT_EQ(file["baseline_run"], "before");
  EXPECT_EQ(file["counts"], counts);
  EXPECT_EQ(file["fixed"][0]["issue"]["bug_title"], "Password field allows autocomplete");
  EXPECT_EQ(file["tests"]["newly_failing"], ordered_json::array({"Sign in"}));
  EXPECT_EQ(file["tests"]["still_failing"], ordered_json::array({"Search"}));
  EXPECT_EQ(usage_["baseline_run"], "before");
  EXPECT_EQ(usage_["counts"], counts);
  EXPECT_EQ(BaselineLine(comparison),
            "Baseline before: 1 new, 2 unchanged, 1 fixed findings; tests: 1 newly failing, 1 "
            "still failing, 0 fixed.");
}

TEST_F(BaselineResultsTest, SarifResultsCarryTheirBaselineState) {
  Compare();
  const fs::path file = dir_.path() / "results.sarif";
  WriteSarifReport(file, now(), PAGE);
  const ProgramResult valid = ValidateSarif(file);
  ASSERT_EQ(valid.status, 0) << valid.out << valid.err << ReadFile(file);
  const ordered_json log = ReadJsonFile(file);
  std::vector<std::pair<std::string, std::string>> states;
  for (const ordered_json& result : log["runs"][0]["results"]) {
    states.emplace_back(result["message"]["text"], result["baselineState"]);
  }
  EXPECT_EQ(states, (std::vector<std::pair<std::string, std::string>>{
                        {"login form posts over plain HTTP!", "unchanged"},
                        {"Session cookie lacks the Secure flag", "new"},
                        {"Rule image-alt Elements: #logo", "unchanged"},
                        {"Password field allows autocomplete", "absent"}}));
}

TEST_F(BaselineResultsTest, JUnitMarksOnlyTheNewlyFailingTest) {
  Compare();
  const fs::path file = dir_.path() / "junit.xml";
  WriteJUnitReport(
      file, {.name = PAGE, .classname = "vantrel.sc", .run_dir = now(), .test_cases = TestCases()});
  const ProgramResult valid = ValidateJUnit(file);
  ASSERT_EQ(valid.status, 0) << valid.out << valid.err << ReadFile(file);
  EXPECT_THAT(XPath(file, "string(//testcase[@name='Sign in']/system-out)"),
              HasSubstr("Newly failing since the baseline run before."));
  EXPECT_THAT(XPath(file, "string(//testcase[@name='Search']/system-out)"),
              Not(HasSubstr("Newly failing")));
}

TEST_F(BaselineResultsTest, NewFindingsGateCountsOnlyWhatIsNew) {
  struct Case {
    int priority;
    bool compared;
    std::vector<std::string> failed;
  };
  const Case cases[] = {
      // The HTTP finding (9) is unchanged; the cookie one (8) is new.
      {9,
       true,
       {"Gate failed: 1 test fails that did not fail in the baseline run "
        "(--fail-on-new-priority 9)."}},
      {8,
       true,
       {"Gate failed: 1 new finding has priority 8 or more and 1 test fails that did not fail "
        "in the baseline run (--fail-on-new-priority 8)."}},
      {8,
       false,
       {"Gate failed: the run was not compared with its baseline (--fail-on-new-priority 8)."}},
  };
  for (const Case& c : cases) {
    fs::remove(now() / BASELINE_COMPARISON_FILE);
    if (c.compared) Compare();
    const std::vector<std::string> failed =
        DeliverCiResults({.fail_on_new_priority = c.priority}, {.command = "sc",
                                                                .run_dir = now(),
                                                                .page_url = PAGE,
                                                                .test_cases = TestCases(),
                                                                .reviewed_issues = true});
    EXPECT_EQ(failed, c.failed) << c.priority;
  }
}

TEST(NewPriorityGateTest, SaysWhatIsNewAndUrgent) {
  struct Case {
    std::vector<ordered_json> findings;
    std::size_t newly_failing;
    std::optional<std::string> line;
  };
  const std::vector<ordered_json> two = {{{"bug_priority", 9}}, {{"bug_priority", 7}}};
  const Case cases[] = {
      {two, 0, "Gate failed: 2 new findings have priority 7 or more (--fail-on-new-priority 7)."},
      {{{{"bug_priority", 6}}}, 0, std::nullopt},
      {{},
       2,
       "Gate failed: 2 tests fail that did not fail in the baseline run "
       "(--fail-on-new-priority 7)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewPriorityGate(c.findings, 7, c.newly_failing), c.line);
  }
}

}  // namespace
}  // namespace vantrel::testing
