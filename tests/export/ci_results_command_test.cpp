// The CI results options through the built program: static-checks with the
// fake AI writes the SARIF file and its priority gate decides the exit code;
// bad values are refused before any work; every command documents them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page/page_data.h"
#include "support/json_write.h"
#include "tests/export/result_validators.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/page_records.h"
#include "tests/support/static_check_fixtures.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* RUN_ID = "TEAM/APP/20260101_000000/pages/HOME";

// Every audit finds an urgent and a minor issue; both pass the review.
ordered_json TwoIssues() {
  return Scenario(
      {Rule(AUDIT_PROMPT, ordered_json::array({{{"bug_title", "Urgent"}, {"bug_priority", 9}},
                                               {{"bug_title", "Minor"}, {"bug_priority", 3}}})),
       Rule(DEDUP_PROMPT, {{"unique_issues", {0, 1}}}),
       Rule(REVIEW_PROMPT, {{"confidence_score", 10}})});
}

class StaticChecksGateTest : public ::testing::Test {
 protected:
  StaticChecksGateTest() : fake_(TwoIssues()) {
    run_ = data_.path() / RUN_ID;
    fs::create_directories(run_);
    page_data::Save(testing::PageDataOf({{"url", "http://127.0.0.1:9/home"},
                                         {"app_name", "APP"},
                                         {"imgB64", PngBase64(40)},
                                         {"full_imgB64", PngBase64(50)}}),
                    run_);
    WriteJsonFile(run_ / "meta.json", {{"app_name", "APP"}});
  }

  ProgramResult StaticChecks(const std::string& options) {
    return RunProgram(
        "env -u ANTHROPIC_API_KEY -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
        "-u GOOGLE_APPLICATION_CREDENTIALS ANTHROPIC_BASE_URL=" +
        fake_.base_url() + " " VANTREL_BINARY " static-checks --anthropic-key " +
        FAKE_ANTHROPIC_KEY + " --data-dir " + Quoted(data_.path().string()) + " --run-id " +
        RUN_ID + " " + options);
  }

  // A configuration file of its own for each case of a table.
  fs::path Cfg(const ordered_json& cfg) {
    const fs::path file = data_.path() / ("cfg" + std::to_string(++cfg_files_) + ".json");
    WriteJsonFile(file, cfg);
    return file;
  }

  FakeAiProcess fake_;
  TempDir data_;
  fs::path run_;
  int cfg_files_ = 0;
};

TEST_F(StaticChecksGateTest, TheSarifFileIsWrittenAndThePriorityGateDecidesTheExitCode) {
  const fs::path sarif = data_.path() / "ci" / "results.sarif";
  struct Case {
    std::string options;
    int status;
    std::string gate_line;  // "" when the gate passes
  };
  const Case cases[] = {
      {"--sarif " + sarif.string(), 0, ""},
      {"--sarif " + sarif.string() + " --fail-on-priority 10", 0, ""},
      {"--sarif " + sarif.string() + " --fail-on-priority 9", 1,
       "Gate failed: 1 reviewed issue has priority 9 or more (--fail-on-priority 9).\n"},
      {"--sarif " + sarif.string() + " --fail-on-priority 3", 1,
       "Gate failed: 2 reviewed issues have priority 3 or more (--fail-on-priority 3).\n"},
      {"--cfg " + Cfg({{"sarif", sarif.string()}, {"fail_on_priority", 9}}).string(), 1,
       "Gate failed: 1 reviewed issue has priority 9 or more (--fail-on-priority 9).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    fs::remove(sarif);
    const ProgramResult result = StaticChecks(c.options);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_THAT(result.out, HasSubstr("Static checks complete.\n"));
    EXPECT_THAT(result.out, HasSubstr("SARIF results: " + sarif.string() + "\n"));
    if (c.gate_line.empty()) {
      EXPECT_THAT(result.err, Not(HasSubstr("Gate failed")));
    } else {
      EXPECT_THAT(result.err, HasSubstr(c.gate_line));
      EXPECT_THAT(result.out, Not(HasSubstr("ERROR")));  // a gate is no crash: no trace
    }
    const ProgramResult valid = ValidateSarif(sarif);
    EXPECT_EQ(valid.status, 0) << valid.out;
    const ordered_json log = ReadJsonFile(sarif);
    ASSERT_EQ(log["runs"][0]["results"].size(), 2u);
    EXPECT_EQ(log["runs"][0]["results"][0]["level"], "error");
    EXPECT_EQ(log["runs"][0]["results"][1]["level"], "note");
  }
}

// The capture's rule results become rule issues that the closing line counts
// apart, that SARIF lists under the engine's rule ids and that the priority
// gate counts; --no-rule-checks leaves them out.
TEST_F(StaticChecksGateTest, RuleIssuesAreCountedApartInTheLineTheSarifFileAndTheGate) {
  const ordered_json violation = {
      {"id", "image-alt"},
      {"impact", "critical"},
      {"tags", {"wcag2a", "wcag111"}},
      {"help", "Images must have alternative text"},
      {"helpUrl", "https://dequeuniversity.com/rules/axe/4.14/image-alt"},
      {"nodes", {{{"target", {"#logo"}}, {"html", "<img id=\"logo\">"}}}}};
  WriteJsonFile(run_ / "axe_results.json",
                {{"testEngine", {{"name", "axe-core"}, {"version", "4.14.1"}}},
                 {"violations", ordered_json::array({violation})}});
  const fs::path sarif = data_.path() / "results.sarif";

  ProgramResult result = StaticChecks("--sarif " + sarif.string() + " --fail-on-priority 9");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr(" by the AI audits, "));
  EXPECT_THAT(result.out, HasSubstr("; 1 by accessibility rules (critical 1, high 0, medium 0, "
                                    "low 0)\n"));
  EXPECT_THAT(result.err, HasSubstr("Gate failed: 1 reviewed issue and 1 accessibility rule issue "
                                    "have priority 9 or more (--fail-on-priority 9).\n"));
  const ordered_json log = ReadJsonFile(sarif);
  const ordered_json& results = log["runs"][0]["results"];
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[2]["ruleId"], "axe/image-alt");
  EXPECT_EQ(log["runs"][0]["tool"]["driver"]["rules"][1]["helpUri"],
            "https://dequeuniversity.com/rules/axe/4.14/image-alt");

  result = StaticChecks("--sarif " + sarif.string() + " --no-rule-checks --fail-on-priority 9");
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_THAT(result.out, Not(HasSubstr("accessibility rules")));
  EXPECT_THAT(result.err, HasSubstr("Gate failed: 1 reviewed issue has priority 9 or more"));
  EXPECT_FALSE(fs::exists(run_ / "rule_issues.json"));
  EXPECT_EQ(ReadJsonFile(sarif)["runs"][0]["results"].size(), 2u);
}

TEST_F(StaticChecksGateTest, BadValuesAreRefusedBeforeAnyAudit) {
  fs::create_directories(data_.path() / "a-folder");
  struct Case {
    std::string options;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--fail-on-priority 11", 2, "Invalid fail on priority (11); must be between 1 and 10."},
      {"--fail-on-priority 0", 2, "Invalid fail on priority (0); must be between 1 and 10."},
      {"--cfg " + Cfg({{"fail_on_priority", "high"}}).string(), 2,
       "Invalid fail on priority (high); must be between 1 and 10."},
      {"--cfg " + Cfg({{"fail_on_priority", "12"}}).string(), 2,
       "Invalid fail on priority (12); must be between 1 and 10."},
      {"--fail-on-priority high", 2, "--fail-on-priority"},
      {"--sarif " + (data_.path() / "a-folder").string(), 3,
       "Cannot write the SARIF file " + (data_.path() / "a-folder").string() + ": it is a folder."},
      {"--cfg " + Cfg({{"sarif", 7}}).string(), 2,
       "Configuration key \"sarif\" must be a string, not a number."},
      {"--sarif ''", 2, "Invalid SARIF file (\"\"); must be a file path."},
      {"--junit x.xml", 2, "--junit"},  // static-checks runs no tests
      {"--fail-on-new-priority 8", 2,
       "--fail-on-new-priority needs a --baseline run to tell what is new."},
      {"--baseline nowhere --fail-on-new-priority 0", 2,
       "Invalid fail on new priority (0); must be between 1 and 10."},
      {"--baseline nowhere", 2, "Baseline run not found: \"nowhere\" is neither a run folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const ProgramResult result = StaticChecks(c.options);
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_THAT(result.out + result.err, HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(run_ / "issues_reviewed.json"));
    EXPECT_TRUE(fake_.Requests().empty());
  }
}

// The same checks again, compared with the first run: the findings are
// unchanged, SARIF says so, and the gate on new findings passes where the
// gate on all findings fails.
TEST_F(StaticChecksGateTest, ARerunComparedWithItsBaselineHasNothingNew) {
  ASSERT_EQ(StaticChecks("").status, 0);
  fs::copy(run_, data_.path() / "BASE", fs::copy_options::recursive);
  const fs::path sarif = data_.path() / "results.sarif";
  const ProgramResult result =
      StaticChecks("--baseline BASE --sarif " + sarif.string() + " --fail-on-new-priority 3");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("Baseline BASE: 0 new, 2 unchanged, 0 fixed findings"));
  const ordered_json log = ReadJsonFile(sarif);
  ASSERT_EQ(log["runs"][0]["results"].size(), 2u);
  for (const ordered_json& finding : log["runs"][0]["results"]) {
    EXPECT_EQ(finding["baselineState"], "unchanged");
  }
  const ordered_json usage = ReadJsonFile(run_ / "usage.json");
  EXPECT_EQ(usage["baseline"]["baseline_run"], "BASE");

  const ProgramResult gated = StaticChecks("--baseline BASE --fail-on-priority 3");
  EXPECT_EQ(gated.status, 1);
  EXPECT_THAT(gated.err, HasSubstr("(--fail-on-priority 3)"));
}

TEST(CiResultsHelpTest, EachCommandShowsItsOptionsAndTheExitCodes) {
  struct Case {
    const char* command;
    bool tests;
    bool issues;
  };
  const Case cases[] = {{"sc", true, true},
                        {"static-checks", false, true},
                        {"dynamic-checks", true, false},
                        {"custom-tests", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ProgramResult help = RunProgram(std::string(VANTREL_BINARY " ") + c.command + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("CI results"));
    EXPECT_THAT(help.out, HasSubstr("Exit codes: 0 success, 1 a gate failed"));
    // Option lines of the help start with two blanks.
    for (const char* option : {"  --junit ", "  --fail-on-test-failure "}) {
      EXPECT_EQ(help.out.find(option) != std::string::npos, c.tests) << option;
    }
    for (const char* option : {"  --sarif ", "  --fail-on-priority "}) {
      EXPECT_EQ(help.out.find(option) != std::string::npos, c.issues) << option;
    }
    EXPECT_EQ(help.out.find("(--fail-on-priority") != std::string::npos, c.issues);
    EXPECT_EQ(help.out.find("--fail-on-test-failure), 2") != std::string::npos, c.tests);
  }
}

}  // namespace
}  // namespace vantrel::testing
