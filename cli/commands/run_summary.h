// The lines that close a long command on standard output, after its own
// last line: where the run's results are, its main files, and what they
// hold (issues by priority, tests passed and failed, personas heard).
// Each reads the run folder as the phases left it; a file missing or cut
// short counts as empty, so a summary line never fails a command that has
// done its work.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/replay_drift.h"
#include "records/test_case.h"
#include "support/run_folder.h"

namespace vantrel::run_summary {

using vantrel::FolderLine;

// "Files: a.json, b.log, ai_exec_results/": those of names that exist in
// run_dir, in the given order (folders end in "/"); "" when none does.
std::string FilesLine(const std::filesystem::path& run_dir, const std::vector<std::string>& names);

// "Issues: 12 found, 9 after deduplication, 5 passed review (critical 1,
// high 2, medium 1, low 1)"; a run with accessibility rule issues reads
// "Issues: 12 found by the AI audits, 9 after deduplication, 5 passed review
// (...); 4 by accessibility rules (critical 2, high 1, medium 1, low 0)"
std::string IssuesLine(const std::filesystem::path& run_dir);

// The test cases listed in a JSON file (ai_gen_dynamic_checks.json); none
// when it is missing or no list.
std::vector<TestCase> TestCasesIn(const std::filesystem::path& file);

// "Tests: 3 passed, 1 failed" (" (1 without any action)" after the passed,
// ", 2 could not run (the AI gave no answer)" and ", 1 without a result"
// when there are such)
std::string TestsLine(const std::filesystem::path& run_dir,
                      const std::vector<TestCase>& test_cases);

// The drift of the replayed tests among test_cases; none when none was
// replayed.
std::optional<DriftTotals> ReplayTotals(const std::filesystem::path& run_dir,
                                        const std::vector<TestCase>& test_cases);

// "Tests: 18 replayed, 2 healed, 0 failed; AI requests: 9 (saved 131)"; ""
// when none was replayed.
std::string ReplayLine(const std::optional<DriftTotals>& totals);

// One "Failed: <test case name>" line per executed test that failed, as a
// test runner names its failures, and one "Passed without any action: <test
// case name>" line per pass that never acted on the page; "" when none.
std::string FailedTestsLines(const std::filesystem::path& run_dir,
                             const std::vector<TestCase>& test_cases);

// "Grade: B-", the summary's letter grade; "" when summary.json has none.
std::string GradeLine(const std::filesystem::path& run_dir);

// "Personas with feedback: 4"
std::string FeedbackLine(const std::filesystem::path& run_dir);

// Prints the lines that are not empty, each on its own line.
void Print(const std::vector<std::string>& lines);

}  // namespace vantrel::run_summary
