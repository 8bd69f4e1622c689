/*
 * Computes each closing line of a command independently from the run folder's files. The caller
 * assembles them in any order and hands them to Print, which skips the empty ones. Issue figures
 * are gathered into IssueCounts by IssuesOf and worded by IssuesText. Test lines read each test
 * case's result through the case-folder helpers. JSON files are read with ReadJsonFileOrNull and
 * measured with ArraySize, so a missing file, or a value that is not an array, counts as zero.
 */
#include "cli/commands/run_summary.h"

#include <iostream>

#include "agent/case_folder.h"
#include "agent/case_tally.h"
#include "agent/replay_drift.h"
#include "audit/executive_summary.h"
#include "audit/rule_issues.h"
#include "feedback/feedback.h"
#include "report/report_record.h"
#include "report/summary.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel::run_summary {
namespace {

namespace fs = std::filesystem;

// Any non-array, including the null a missing file reads as, counts as 0.
std::size_t ArraySize(const ordered_json& value) { return value.is_array() ? value.size() : 0; }

// "(critical 1, high 2, medium 0, low 1)"
std::string PriorityCountsText(const PriorityCounts& counts) {
  return "(critical " + std::to_string(counts.critical) + ", high " + std::to_string(counts.high) +
         ", medium " + std::to_string(counts.medium) + ", low " + std::to_string(counts.low) + ")";
}

// The issue files of one run, or of several added up.
struct IssueCounts {
  // Entries in the all-issues file, before deduplication.
  std::size_t found = 0;
  // Entries left in the deduplicated issues file.
  std::size_t kept = 0;
  // The issues that passed review, kept whole so they can be counted by priority.
  std::vector<ordered_json> passed;
  bool rule_checked = false;  // some run has a rule issues file
  std::vector<ordered_json> rule_issues;

  // Sums the counts and appends the other's lists after this one's. rule_checked becomes true if
  // either side had a rule issues file.
  void Add(IssueCounts other) {
    found += other.found;
    kept += other.kept;
    passed.insert(passed.end(), other.passed.begin(), other.passed.end());
    rule_checked = rule_checked || other.rule_checked;
    rule_issues.insert(rule_issues.end(), other.rule_issues.begin(), other.rule_issues.end());
  }
};

// The rule issues file only needs to exist for rule_checked to be true. If reading it then throws,
// the line still reports "0 by accessibility rules".
IssueCounts IssuesOf(const fs::path& run_dir) {
  IssueCounts counts{
      .found = ArraySize(ReadJsonFileOrNull(RunFolder(run_dir).AllIssues())),
      .kept = ArraySize(ReadJsonFileOrNull(RunFolder(run_dir).DeduplicatedIssues())),
      .passed = report::PassedIssues(ReadJsonFileOrNull(RunFolder(run_dir).ReviewedIssues())),
      .rule_checked = fs::exists(run_dir / RULE_ISSUES_FILE)};
  if (counts.rule_checked) {
    try {
      counts.rule_issues = ReadRuleIssues(run_dir);
    } catch (const std::exception&) {
      // Shown as none, like the other unreadable result files.
    }
  }
  return counts;
}

std::string IssuesText(const IssueCounts& counts) {
  // The "by the AI audits" wording appears only when rule issues are counted too, so the two
  // totals read apart.
  std::string line = "Issues: " + std::to_string(counts.found) + " found" +
                     (counts.rule_checked ? " by the AI audits, " : ", ") +
                     std::to_string(counts.kept) + " after deduplication, " +
                     std::to_string(counts.passed.size()) + " passed review " +
                     PriorityCountsText(CountByPriority(counts.passed));
  // Rule issues are findings of their own: never reviewed, never merged.
  if (counts.rule_checked) {
    line += "; " + std::to_string(counts.rule_issues.size()) + " by accessibility rules " +
            PriorityCountsText(CountByPriority(counts.rule_issues));
  }
  return line;
}

}  // namespace

// Uses the error_code form of status, so an entry that cannot be inspected counts as absent
// instead of throwing. For names {"report.html", "gone.json", "ai_exec_results"}, with the last a
// folder and the second missing, the result is "Files: report.html, ai_exec_results/".
std::string FilesLine(const fs::path& run_dir, const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& name : names) {
    std::error_code error;
    const fs::file_status status = fs::status(run_dir / name, error);
    if (!fs::exists(status)) continue;
    listed += (listed.empty() ? "" : ", ") + name + (fs::is_directory(status) ? "/" : "");
  }
  return listed.empty() ? "" : "Files: " + listed;
}

std::string IssuesLine(const fs::path& run_dir) { return IssuesText(IssuesOf(run_dir)); }

std::vector<TestCase> TestCasesIn(const fs::path& file) {
  return TestCasesReadBack(ReadJsonFileOrNull(file));
}

std::string TestsLine(const fs::path& run_dir, const std::vector<TestCase>& test_cases) {
  return TestsText(TallyTestResults(run_dir, test_cases));
}

// Only test cases with a non-empty test_case_id contribute a results folder; the others are left
// out of the drift totals.
std::optional<DriftTotals> ReplayTotals(const fs::path& run_dir,
                                        const std::vector<TestCase>& test_cases) {
  std::vector<fs::path> folders;
  for (const TestCase& test_case : test_cases) {
    if (const auto id = NonEmptyText(ToJson(test_case), "test_case_id"))
      folders.push_back(TestCaseResultsDir(run_dir, *id));
  }
  const DriftTotals totals = TotalDrift(folders);
  // No replayed, healed or failed step at all means no replay happened, and ReplayLine then prints
  // nothing.
  if (totals.replayed + totals.healed + totals.failed == 0) return std::nullopt;
  return totals;
}

std::string ReplayLine(const std::optional<DriftTotals>& totals) {
  return totals ? DriftLine(*totals) : "";
}

// Skips tests without a result. A failed test reads "Failed". A passed test appears only when it
// never acted on the page. Lines are joined by newlines, with none at the end.
std::string FailedTestsLines(const fs::path& run_dir, const std::vector<TestCase>& test_cases) {
  std::string lines;
  for (const TestCase& test_case : test_cases) {
    const TestCaseResult read = ReadTestCaseResult(run_dir, test_case);
    if (!read.result) continue;
    std::string verdict = "Failed";
    if (read.result->success) {
      if (ActedOnPage(*read.folder)) continue;
      verdict = PASSED_WITHOUT_ACTION;
    }
    // A test with a result has a text for its identifier.
    const ordered_json& name = test_case.Field("test_case_name");
    lines += (lines.empty() ? "" : "\n") + verdict + ": " +
             (name.is_string() ? name : test_case.Field("test_case_id")).get<std::string>();
  }
  return lines;
}

std::string GradeLine(const fs::path& run_dir) {
  // The letter grade comes from the run's summary.json; no grade leaves the line empty.
  const std::optional<std::string> grade = summary::Read(RunFolder(run_dir)).LetterGrade();
  return grade ? "Grade: " + *grade : "";
}

std::string FeedbackLine(const fs::path& run_dir) {
  const ordered_json feedback = ReadJsonFileOrNull(run_dir / feedback::FEEDBACK_FILE);
  // Counts only when the file holds an object with that key; a missing file or any other shape
  // gives 0.
  const std::size_t personas = feedback.is_object() && feedback.contains("user_persona_feedback")
                                   ? ArraySize(feedback["user_persona_feedback"])
                                   : 0;
  return "Personas with feedback: " + std::to_string(personas);
}

void Print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (!line.empty()) std::cout << line << '\n';
  }
  // Flushed so the summary is out before the command goes on to write anything else.
  std::cout.flush();
}

}  // namespace vantrel::run_summary
