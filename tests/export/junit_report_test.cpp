// The JUnit file of a run's tests, checked against the Jenkins JUnit schema
// and read back with XPath as a CI system reads it.
#include "export/junit_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "agent/test_times.h"
#include "tests/export/result_validators.h"
#include "tests/export/run_folder_fixture.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

ordered_json Case(const std::string& id, const std::string& name = "") {
  ordered_json test_case = {{"test_case_id", id}};
  if (!name.empty()) test_case["test_case_name"] = name;
  return test_case;
}

class JUnitReportTest : public ::testing::Test {
 protected:
  fs::path Write(const std::vector<ordered_json>& test_cases, const std::string& name = "suite") {
    const fs::path file = dir_.path() / "out" / "junit.xml";
    WriteJUnitReport(file, {.name = name,
                            .classname = "vantrel.sc",
                            .run_dir = run(),
                            .test_cases = TestCasesReadBack(ordered_json(test_cases))});
    const ProgramResult valid = ValidateJUnit(file);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err << ReadFile(file);
    return file;
  }
  fs::path run() const { return dir_.path() / "run"; }

  TempDir dir_;
};

TEST_F(JUnitReportTest, EachOutcomeBecomesItsTestcaseAndTheSuiteCountsThem) {
  WriteTestCase(run(), {.id = "passed",
                        .results = R"({"success": true, "reason": "All good.", "summary": "ok"})",
                        .screenshot_actions = {10, 2, 1},
                        .took = std::chrono::milliseconds(2500)});
  WriteTestCase(run(), {.id = "failed",
                        .results = R"({"success": false, "reason": "No greeting shown.",
                                       "summary": "The page stayed on the form."})",
                        .screenshot_actions = {1}});
  WriteTestCase(run(), {.id = "broke"});
  WriteTestCase(run(), {.id = "garbled", .results = "{not json"});
  WriteTestCase(run(), {.id = "queued", .started = false});
  const fs::path file = Write({Case("passed", "Login - valid"), Case("failed", "Login - wrong"),
                               Case("broke"), Case("garbled"), Case("never-ran"), Case("queued"),
                               ordered_json{{"title", "No identifier"}}});

  EXPECT_EQ(XPath(file, "count(/testsuites/testsuite)"), "1");
  EXPECT_EQ(XPath(file, "string(//testsuite/@tests)"), "7");
  EXPECT_EQ(XPath(file, "string(//testsuite/@failures)"), "1");
  EXPECT_EQ(XPath(file, "string(//testsuite/@errors)"), "2");
  EXPECT_EQ(XPath(file, "string(//testsuite/@skipped)"), "3");
  EXPECT_EQ(XPath(file, "string(//testsuite/@time)"),
            "5.500");  // the tests with both files: 2.5 + 1.5 + 1.5
  EXPECT_EQ(XPath(file, "string(//testsuite/properties/property[@name='run_folder']/@value)"),
            run().string());

  struct Expected {
    const char* name;
    const char* outcome;  // the child element, "" for a pass
    const char* message;
    const char* time;
  };
  const Expected cases[] = {
      {"Login - valid", "", "", "2.500"},
      {"Login - wrong", "failure", "No greeting shown.", "1.500"},
      {"broke", "error", "The test stopped before its result was recorded.", "0.000"},
      {"garbled", "error", "The test's results.json is unreadable or has no verdict.", "1.500"},
      {"never-ran", "skipped", "The test was not run.", "0.000"},
      {"queued", "skipped", "The test was not run.", "0.000"},
      {"No identifier", "skipped", "The test case has no identifier.", "0.000"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string testcase = "//testcase[" + std::to_string(i + 1) + "]";
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(XPath(file, "string(" + testcase + "/@name)"), cases[i].name);
    EXPECT_EQ(XPath(file, "string(" + testcase + "/@classname)"), "vantrel.sc");
    EXPECT_EQ(XPath(file, "string(" + testcase + "/@time)"), cases[i].time);
    EXPECT_EQ(XPath(file, "count(" + testcase + "/*[name()!='system-out'])"),
              *cases[i].outcome ? "1" : "0");
    if (*cases[i].outcome) {
      const std::string message = std::string(cases[i].outcome) == "skipped" ? "" : "/@message";
      EXPECT_EQ(XPath(file, "string(" + testcase + "/" + cases[i].outcome + message + ")"),
                cases[i].message);
    }
  }
  EXPECT_EQ(XPath(file, "string(//testcase[2]/failure)"),
            "The page stayed on the form.\nNo greeting shown.");
}

TEST_F(JUnitReportTest, StepScreenshotsAreAttachmentLinesInActionOrder) {
  WriteTestCase(
      run(), {.id = "passed", .results = R"({"success": true})", .screenshot_actions = {10, 2, 1}});
  const fs::path file = Write({Case("passed")});
  const fs::path steps = TestCaseResultsDir(run(), "passed") / "steps";
  EXPECT_EQ(XPath(file, "string(//testcase/system-out)"),
            "Results folder: " + TestCaseResultsDir(run(), "passed").string() + "\n" +
                "[[ATTACHMENT|" + (steps / "1" / ACTION_SCREENSHOT_FILE).string() + "]]\n" +
                "[[ATTACHMENT|" + (steps / "2" / ACTION_SCREENSHOT_FILE).string() + "]]\n" +
                "[[ATTACHMENT|" + (steps / "10" / ACTION_SCREENSHOT_FILE).string() + "]]\n");
}

// A pass none of whose steps acted on the page says so where CI shows it.
TEST_F(JUnitReportTest, APassWithoutAnyActionSaysSoInItsSystemOut) {
  WriteTestCase(
      run(),
      {.id = "idle", .results = R"({"success": true})", .actions = {"noop", "wait", "verify"}});
  WriteTestCase(
      run(),
      {.id = "acted", .results = R"({"success": true})", .actions = {"noop", "click_element"}});
  WriteTestCase(run(), {.id = "failed", .results = R"({"success": false})", .actions = {"noop"}});
  const fs::path file = Write({Case("idle"), Case("acted"), Case("failed")});
  const std::string line = "Passed without any action: none of its steps acted on the page\n";
  EXPECT_THAT(XPath(file, "string(//testcase[1]/system-out)"), HasSubstr(line));
  EXPECT_THAT(XPath(file, "string(//testcase[2]/system-out)"), Not(HasSubstr(line)));
  EXPECT_THAT(XPath(file, "string(//testcase[3]/system-out)"), Not(HasSubstr(line)));
  EXPECT_EQ(XPath(file, "string(//testsuite/@failures)"), "1") << "the model's verdict stands";
}

// Names and reasons come from the AI and from pages: markup, control
// characters and broken UTF-8 must still give a file that parses.
TEST_F(JUnitReportTest, HostileTextStaysReadable) {
  WriteTestCase(
      run(), {.id = "odd", .results = R"({"success": false, "reason": "a\u0001b <c> & \"d\""})"});
  const std::string name = "<x & 'y'> \"z\" \x01\x7f caf\xc3\xa9 \xff\xfe end";
  const fs::path file = Write({Case("odd", name)}, "http://127.0.0.1/?a=1&b=<2>");
  EXPECT_EQ(XPath(file, "string(//testcase/@name)"),
            "<x & 'y'> \"z\" \x7f caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd end");
  EXPECT_EQ(XPath(file, "string(//testcase/failure/@message)"), "ab <c> & \"d\"");
  EXPECT_EQ(XPath(file, "string(//testsuite/@name)"), "http://127.0.0.1/?a=1&b=<2>");
}

TEST_F(JUnitReportTest, ARunWithoutTestsIsAnEmptySuite) {
  const fs::path file = Write({});
  EXPECT_EQ(XPath(file, "string(//testsuite/@tests)"), "0");
  EXPECT_EQ(XPath(file, "count(//testcase)"), "0");
}

// The times the test phase recorded outlast a copy of the run
// folder, whose files get new times.
TEST_F(JUnitReportTest, ACopiedRunFolderKeepsItsTestTimes) {
  WriteTestCase(
      run(),
      {.id = "passed", .results = R"({"success": true})", .took = std::chrono::milliseconds(2500)});
  const std::vector<ordered_json> test_cases = {Case("passed", "Login - valid")};
  RecordTestTimes(RunFolder(run()), TestCasesReadBack(ordered_json(test_cases)), Log::Silent());
  const std::string timestamp = XPath(Write(test_cases), "string(//testsuite/@timestamp)");

  const fs::path copy = dir_.path() / "copy";
  fs::copy(run(), copy, fs::copy_options::recursive);
  for (const auto& entry : fs::recursive_directory_iterator(copy)) {
    if (entry.is_regular_file())
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now());
  }
  fs::remove_all(run());
  fs::rename(copy, run());
  const fs::path file = Write(test_cases);
  EXPECT_EQ(XPath(file, "string(//testcase[1]/@time)"), "2.500");
  EXPECT_EQ(XPath(file, "string(//testsuite/@timestamp)"), timestamp);
}

}  // namespace
}  // namespace vantrel::testing
