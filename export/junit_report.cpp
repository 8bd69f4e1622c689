/*
 * Builds JUnit XML by joining strings. JUnitXml runs SuiteXml once per suite, and SuiteXml reads
 * the suite's executed tests, counts failures, errors and skips, and writes a properties block
 * with the run folder and replay totals. It then writes an optional page-failure testcase and a
 * testcase per entry. SuiteTotals adds up every suite so the root testsuites element can carry the
 * totals. Every attribute value and text body passes through XmlEscaped; WriteJUnitReport hands
 * the finished text to WriteResultFile.
 */
#include "export/junit_report.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "agent/action_record.h"
#include "agent/case_tally.h"
#include "agent/replay_drift.h"
#include "export/baseline_comparison.h"
#include "export/executed_tests.h"
#include "export/result_file.h"
#include "export/xml_text.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string Seconds(std::chrono::duration<double> took) {
  char text[32];
  // Three decimals of seconds: 1.23456 s gives "1.235".
  std::snprintf(text, sizeof text, "%.3f", took.count());
  return text;
}

std::string Attribute(const char* name, std::string_view value) {
  // The leading space lets attributes be appended straight after the element name or after one
  // another.
  return std::string(" ") + name + "=\"" + XmlEscaped(value) + "\"";
}

// ISO 8601 in UTC, as Jenkins and GitLab read the testsuite's timestamp.
std::string Timestamp(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  // gmtime_r gives the broken-down time in UTC; the format then writes date and time with a "T"
  // between them and no zone suffix.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  return text;
}

// "Replay: 2 steps replayed, 1 healed, 0 failed; AI requests: 3 (saved 5)",
// then a line per step that drifted.
std::string ReplayLines(const Drift& drift) {
  // Counts come from the drift by outcome; the per-step lines below list only the steps that were
  // not replayed as recorded.
  std::string out = "Replay: " + std::to_string(drift.Count(StepOutcome::kReplayed)) +
                    " steps replayed, " + std::to_string(drift.Count(StepOutcome::kHealed)) +
                    " healed, " + std::to_string(drift.Count(StepOutcome::kFailed)) +
                    " failed; AI requests: " + std::to_string(drift.ai_requests) + " (saved " +
                    std::to_string(drift.ai_saved) + ")\n";
  for (const StepDrift& step : drift.steps) {
    // A step replayed as recorded did not drift, so it gets no line.
    if (step.outcome == StepOutcome::kReplayed) continue;
    out += "  step " + std::to_string(step.step_num) + " " + OutcomeName(step.outcome) + ": " +
           step.why + "\n";
  }
  return out;
}

// The results folder, the verdict of a pass that never acted on the page,
// the replay's lines, then one attachment line per step screenshot.
std::string SystemOut(const fs::path& folder, bool passed) {
  std::string out = "Results folder: " + fs::absolute(folder).lexically_normal().string() + "\n";
  // The note is written only for a passed test whose steps never acted on the page.
  if (passed && !ActedOnPage(folder)) {
    out += std::string(PASSED_WITHOUT_ACTION) + ": none of its steps acted on the page\n";
  }
  if (const std::optional<Drift> drift = ReadDrift(folder)) out += ReplayLines(*drift);
  // The error_code keeps is_regular_file from throwing; a step without a readable screenshot
  // simply gets no attachment line.
  std::error_code error;
  for (const fs::path& action : ActionFolders(folder)) {
    const fs::path screenshot = action / ACTION_SCREENSHOT_FILE;
    if (fs::is_regular_file(screenshot, error)) {
      out += "[[ATTACHMENT|" + fs::absolute(screenshot).lexically_normal().string() + "]]\n";
    }
  }
  return out;
}

std::string Property(const char* name, const std::string& value) {
  return "      <property" + Attribute("name", name) + Attribute("value", value) + "/>\n";
}

// baseline: the run's comparison with its baseline, when it has one.
std::string TestCaseXml(const ExecutedTest& entry, const std::string& classname,
                        const std::optional<StoredComparison>& baseline) {
  std::string xml = "    <testcase" + Attribute("name", entry.name) +
                    Attribute("classname", classname) + Attribute("time", Seconds(entry.took)) +
                    ">\n";
  // Failed becomes a failure of type ValidationFailed and error becomes an error of type
  // AiUnavailable, both with the details as body; broken becomes an empty error of type NoResult;
  // not run becomes skipped.
  switch (entry.outcome) {
    case TestOutcome::kPassed:
      break;
    case TestOutcome::kFailed:
      xml += "      <failure" + Attribute("message", entry.message) +
             Attribute("type", "ValidationFailed") + ">" + XmlEscaped(entry.details) +
             "</failure>\n";
      break;
    case TestOutcome::kError:
      xml += "      <error" + Attribute("message", entry.message) +
             Attribute("type", "AiUnavailable") + ">" + XmlEscaped(entry.details) + "</error>\n";
      break;
    case TestOutcome::kBroken:
      xml += "      <error" + Attribute("message", entry.message) + Attribute("type", "NoResult") +
             "/>\n";
      break;
    case TestOutcome::kNotRun:
      // The Jenkins schema gives skipped text, no attributes.
      xml += "      <skipped>" + XmlEscaped(entry.message) + "</skipped>\n";
      break;
  }
  // Tests that never ran, or have no folder, get no system-out.
  if (entry.folder && entry.outcome != TestOutcome::kNotRun) {
    // The mark is looked up by test name in the stored newly failing set; a run without a
    // comparison never gets it.
    const bool newly_failing = baseline && baseline->newly_failing.contains(entry.name);
    const std::string mark =
        newly_failing ? "Newly failing since the baseline run " + baseline->baseline_run + ".\n"
                      : "";
    // The mark goes before the results-folder line, and the whole text is escaped once.
    xml += "      <system-out>" +
           XmlEscaped(mark + SystemOut(*entry.folder, entry.outcome == TestOutcome::kPassed)) +
           "</system-out>\n";
  }
  return xml + "    </testcase>\n";
}

// A testcase that stands for a page that could not be checked, so a CI
// view shows the page among the failures with its reason.
std::string PageFailureXml(const std::string& failure, const std::string& classname) {
  return "    <testcase" + Attribute("name", "Check the page") + Attribute("classname", classname) +
         Attribute("time", Seconds({})) + ">\n      <error" + Attribute("message", failure) +
         Attribute("type", "PageFailed") + "/>\n    </testcase>\n";
}

struct SuiteTotals {
  std::size_t tests = 0;
  int failures = 0;
  int errors = 0;
  std::chrono::duration<double> took{};
};

std::string SuiteXml(const JUnitSuite& suite, SuiteTotals& totals) {
  const std::vector<ExecutedTest> entries = ReadExecutedTests(suite.run_dir, suite.test_cases);
  // A page failure counts as one error here and as one test in count below.
  int failures = 0, errors = suite.page_failure ? 1 : 0, skipped = 0;
  std::chrono::duration<double> took{};
  std::optional<std::chrono::system_clock::time_point> first_start;
  for (const ExecutedTest& entry : entries) {
    failures += entry.outcome == TestOutcome::kFailed;
    // Broken and error outcomes both go into errors, because both are written as error elements.
    errors += entry.outcome == TestOutcome::kBroken || entry.outcome == TestOutcome::kError;
    skipped += entry.outcome == TestOutcome::kNotRun;
    took += entry.took;
    // The suite's timestamp is the earliest start of its tests; when none started, the attribute
    // is left out.
    if (entry.started && (!first_start || *entry.started < *first_start)) {
      first_start = entry.started;
    }
  }
  // Example: 4 entries and a page failure give tests="5".
  const std::size_t count = entries.size() + (suite.page_failure ? 1 : 0);
  // skipped is not carried into the totals, and the root element has no skipped attribute.
  totals.tests += count;
  totals.failures += failures;
  totals.errors += errors;
  totals.took += took;
  std::string xml =
      "  <testsuite" + Attribute("name", suite.name) + Attribute("tests", std::to_string(count)) +
      Attribute("failures", std::to_string(failures)) +
      Attribute("errors", std::to_string(errors)) + Attribute("skipped", std::to_string(skipped)) +
      Attribute("time", Seconds(took));
  if (first_start) xml += Attribute("timestamp", Timestamp(*first_start));
  xml += ">\n    <properties>\n" +
         Property("run_folder", fs::absolute(suite.run_dir).lexically_normal().string());
  std::vector<fs::path> folders;
  for (const ExecutedTest& entry : entries) {
    if (entry.folder) folders.push_back(*entry.folder);
  }
  const DriftTotals drift = TotalDrift(folders);
  // The replay properties are written only when some test replayed, healed or failed a replay.
  if (drift.replayed + drift.healed + drift.failed > 0) {
    for (const auto& [name, value] : {std::pair{"replay_replayed_tests", drift.replayed},
                                      {"replay_healed_tests", drift.healed},
                                      {"replay_failed_tests", drift.failed},
                                      {"replay_healed_steps", drift.healed_steps},
                                      {"replay_ai_requests", drift.ai_requests},
                                      {"replay_ai_requests_saved", drift.ai_saved}}) {
      xml += Property(name, std::to_string(value));
    }
  }
  xml += "    </properties>\n";
  if (suite.page_failure) xml += PageFailureXml(*suite.page_failure, suite.classname);
  // The comparison is read once per suite and shared by its testcases.
  const std::optional<StoredComparison> baseline = ReadBaselineComparison(suite.run_dir);
  for (const ExecutedTest& entry : entries) xml += TestCaseXml(entry, suite.classname, baseline);
  return xml + "  </testsuite>\n";
}

}  // namespace

std::string JUnitXml(const std::vector<JUnitSuite>& suites) {
  SuiteTotals totals;
  std::string body;
  for (const JUnitSuite& suite : suites) body += SuiteXml(suite, totals);
  // The root element's counts and time are the sums over every suite written above.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites" + Attribute("name", "vantrel") +
         Attribute("tests", std::to_string(totals.tests)) +
         Attribute("failures", std::to_string(totals.failures)) +
         Attribute("errors", std::to_string(totals.errors)) +
         Attribute("time", Seconds(totals.took)) + ">\n" + body + "</testsuites>\n";
}

// A single suite is wrapped in a one-element vector, so both forms build the same XML.
std::string JUnitXml(const JUnitSuite& suite) { return JUnitXml(std::vector<JUnitSuite>{suite}); }

void WriteJUnitReport(const fs::path& file, const std::vector<JUnitSuite>& suites) {
  WriteResultFile(file, JUnitXml(suites), "JUnit");
}

void WriteJUnitReport(const fs::path& file, const JUnitSuite& suite) {
  WriteJUnitReport(file, std::vector<JUnitSuite>{suite});
}

}  // namespace vantrel
