// The JUnit XML of a run's executed tests, the form CI systems (GitLab,
// Jenkins, GitHub test-report actions) show in their test views: one
// testsuite per run, one testcase per test case with its time, a failure
// with the validation result, an error for a test that broke before its
// result, skipped for one that never ran, and the step screenshots as
// [[ATTACHMENT|<path>]] lines of the testcase's system-out. A site run
// gives one testsuite per page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/test_case.h"

namespace vantrel {

struct JUnitSuite {
  std::string name;       // what was tested: the page URL, else the run folder's name
  std::string classname;  // the command that ran the tests, e.g. "vantrel.sc"
  std::filesystem::path run_dir;
  std::vector<TestCase> test_cases;  // in the order they ran
  // Why the page could not be checked: the suite then opens with an error
  // testcase that says so.
  std::optional<std::string> page_failure;
};

// Reads each test case's results folder under each suite's run_dir.
std::string JUnitXml(const std::vector<JUnitSuite>& suites);
std::string JUnitXml(const JUnitSuite& suite);

// Writes JUnitXml(suites) to file whole (see result_file.h).
void WriteJUnitReport(const std::filesystem::path& file, const std::vector<JUnitSuite>& suites);
void WriteJUnitReport(const std::filesystem::path& file, const JUnitSuite& suite);

}  // namespace vantrel
