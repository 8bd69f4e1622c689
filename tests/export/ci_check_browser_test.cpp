// The CI results end to end with real Chromium on the fixture website and
// the fake AI answering from the site-check scenario: the example CI script
// as the workflow runs it, and custom-tests gating on a failed test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_write.h"
#include "tests/browser/browser_test_support.h"
#include "tests/export/result_validators.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

ordered_json SiteCheckScenario() { return ReadJsonFile(SITE_CHECK_SCENARIO); }

// The AI key and address of the fake; CI set, so no report opens.
std::string Environment(const FakeAiProcess& fake) {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-demo "
         "ANTHROPIC_BASE_URL=" +
         fake.base_url() + " ";
}

// The rule whose match is exactly match.
ordered_json& RuleMatching(ordered_json& scenario, const ordered_json& match) {
  for (auto& rule : scenario["rules"]) {
    if (rule["match"] == match) return rule;
  }
  ADD_FAILURE() << "no rule matches " << match.dump();
  static ordered_json none;
  return none;
}

class CiCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(CHROMIUM_EXECUTABLE)) GTEST_SKIP() << "Debian's chromium is not installed";
  }
};

TEST_F(CiCheckTest, TheWorkflowsCheckScriptLeavesValidResultsAndGates) {
  FixtureSiteProcess site;
  FakeAiProcess fake(SiteCheckScenario());
  TempDir work;
  const fs::path out = work.path() / "vantrel-results";
  const std::string url = site.Url127() + "/login.html";
  const ProgramResult result =
      RunProgram(Environment(fake) + "VANTREL=" VANTREL_BINARY " VANTREL_FAIL_ON_PRIORITY=9 bash " +
                 Quoted(EXAMPLES_DIR "/github-actions/check-url.sh") + " " + Quoted(url) + " " +
                 Quoted(out.string()) + " --app-name DemoApp --label Login");

  // The scenario's issues have priorities 8, 7 and 9; its two tests pass.
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.err, HasSubstr("Gate failed: 1 reviewed issue has priority 9 or more "
                                    "(--fail-on-priority 9).\n"));
  EXPECT_THAT(result.err, ::testing::Not(HasSubstr("--fail-on-test-failure")));
  EXPECT_THAT(result.out, HasSubstr("Tests: 2 passed, 0 failed\n"));
  EXPECT_THAT(result.out, HasSubstr(", ai_exec_results/, standard_checks.log\n"));
  EXPECT_THAT(result.out, HasSubstr("JUnit results: " + (out / "junit.xml").string() + "\n"));
  EXPECT_THAT(result.out, HasSubstr("SARIF results: " + (out / "results.sarif").string() + "\n"));

  const fs::path junit = out / "junit.xml";
  const ProgramResult junit_valid = ValidateJUnit(junit);
  EXPECT_EQ(junit_valid.status, 0) << junit_valid.out << junit_valid.err;
  EXPECT_EQ(XPath(junit, "string(//testsuite/@name)"), url);
  EXPECT_EQ(XPath(junit, "string(//testsuite/@tests)"), "2");
  EXPECT_EQ(XPath(junit, "count(//testcase[failure or error or skipped])"), "0");
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/@name)"), "Login - Sign in with valid credentials");
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/@classname)"), "vantrel.sc");
  // Each step's screenshot is attached, and the files are there to upload.
  const std::string system_out = XPath(junit, "string(//testcase[1]/system-out)");
  std::size_t attachments = 0;
  for (std::size_t at = system_out.find("[[ATTACHMENT|"); at != std::string::npos;
       at = system_out.find("[[ATTACHMENT|", at + 1)) {
    const std::size_t end = system_out.find("]]", at);
    ASSERT_NE(end, std::string::npos);
    const fs::path screenshot = system_out.substr(at + 13, end - at - 13);
    EXPECT_TRUE(screenshot.is_absolute()) << screenshot;
    EXPECT_TRUE(fs::is_regular_file(screenshot)) << screenshot;
    EXPECT_EQ(fs::relative(screenshot, out / "runs").begin()->string(), "TEAM") << screenshot;
    ++attachments;
  }
  EXPECT_EQ(attachments, 4u) << system_out;  // one per action: the page visit and three steps

  const fs::path sarif = out / "results.sarif";
  const ProgramResult sarif_valid = ValidateSarif(sarif);
  EXPECT_EQ(sarif_valid.status, 0) << sarif_valid.out;
  const ordered_json results = ReadJsonFile(sarif)["runs"][0]["results"];
  ASSERT_EQ(results.size(), 5u);  // the AI's three, then the accessibility rules' two
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ordered_json& issue = results[i];
    const bool by_rule = issue["ruleId"].get<std::string>().starts_with("axe/");
    EXPECT_EQ(by_rule, i >= 3) << issue.dump();
    if (!by_rule) EXPECT_EQ(issue["level"], "error");  // priorities 7 to 9
    EXPECT_EQ(issue["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], url);
  }
}

TEST_F(CiCheckTest, CustomTestsGateOnAFailedValidationAndReportItInJUnit) {
  FixtureSiteProcess site;
  ordered_json scenario = SiteCheckScenario();
  RuleMatching(scenario, {"### TEST DEFINITION", "Welcome, tester"})["answer"] = {
      {"goal_met", false},
      {"reason", "The page shows no greeting."},
      {"final_summary", "Signing in did not greet the user."}};
  FakeAiProcess fake(scenario);
  TempDir work;
  ordered_json tests = ordered_json::object();
  for (const auto& test_case :
       RuleMatching(scenario, "comprehensive positive test cases")["answer"]) {
    tests[test_case["test_case_id"].get<std::string>()] = test_case;
  }
  WriteJsonFile(work.path() / "tests.json", tests);
  const fs::path junit = work.path() / "junit.xml";
  const ProgramResult result =
      RunProgram(Environment(fake) + VANTREL_BINARY " custom-tests " +
                 Quoted(site.Url127() + "/login.html") + " --headless --browser-executable " +
                 CHROMIUM_EXECUTABLE + " --data-dir " + Quoted(work.path().string()) +
                 " --run-id nightly --tests-file " + Quoted((work.path() / "tests.json").string()) +
                 " --junit " + Quoted(junit.string()) + " --fail-on-test-failure");

  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Tests: 1 passed, 1 failed\n"));
  EXPECT_THAT(result.err,
              HasSubstr("Gate failed: 1 executed test failed (--fail-on-test-failure).\n"));
  const ProgramResult valid = ValidateJUnit(junit);
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(XPath(junit, "string(//testsuite/@failures)"), "1");
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/failure/@message)"), "The page shows no greeting.");
  EXPECT_EQ(XPath(junit, "string(//testcase[1]/@classname)"), "vantrel.custom-tests");
  EXPECT_EQ(XPath(junit, "count(//testcase[2]/failure)"), "0");
}

}  // namespace
}  // namespace vantrel::testing
