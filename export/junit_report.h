// The JUnit XML of a run's executed tests, the form CI systems (GitLab,
// Jenkins, GitHub test-report actions) show in their test views: one
// testsuite per run, one testcase per test case with its time, a failure
// with the validation result, an error for a test that broke before its
// result, skipped for one that never ran, and the step screenshots as
// [[ATTACHMENT|<path>]] lines of the testcase's system-out.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records/test_case.h"

namespace vantrel {

struct JUnitSuite {
  std::string name;       // what was tested: the page URL, else the run folder's name
  std::string classname;  // the command that ran the tests, e.g. "vantrel.sc"
  std::filesystem::path run_dir;
  std::vector<TestCase> test_cases;  // in the order they ran
};

// Reads each test case's results folder under run_dir.
std::string JUnitXml(const JUnitSuite& suite);

// Writes JUnitXml(suite) to file whole (see result_file.h).
void WriteJUnitReport(const std::filesystem::path& file, const JUnitSuite& suite);

}  // namespace vantrel
