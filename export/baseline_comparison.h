// A run's findings and tests compared with those of an earlier run (its
// baseline), so that a CI job can tell what is new from what was there
// already. AI audits word the same problem differently from run to run, so
// findings are matched by a fingerprint that survives re-wording: a rule
// finding by its rule id and the selectors of its elements, an AI finding by
// its page, its elements and its title reduced to a set of words. Pairs the
// fingerprints cannot decide are put to the AI, a bounded number of them;
// the rest stay unmatched. Each finding is then new or unchanged, and each
// baseline finding not found again is fixed (SARIF's "absent").
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "export/executed_tests.h"
#include "records/test_case.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* BASELINE_COMPARISON_FILE = "baseline_comparison.json";

// The most uncertain pairs one comparison asks the AI about; further pairs
// stay unmatched, and the console says how many.
inline constexpr std::size_t MAX_AI_PAIRS = 12;

enum class BaselineState { kNew, kUnchanged, kAbsent };

// SARIF's words: "new", "unchanged", "absent".
const char* BaselineStateName(BaselineState state);

// The lower-case words of text, without punctuation, the words that carry
// no meaning ("the", "is", ...) and a plural "s": the part of a title that
// survives re-wording.
std::set<std::string> NormalisedWords(const std::string& text);

struct FindingFingerprint {
  bool rule_based = false;
  std::string rule_id;                  // rule findings
  std::set<std::string> selectors;      // rule findings: their elements
  std::string page;                     // AI findings: the address without query or fragment
  std::set<std::string> element_words;  // AI findings: the elements the issue names
  std::set<std::string> title_words;

  // One line that names the fingerprint in files.
  std::string Key() const;
};

// The fingerprint of an issue record (a reviewed issue or a rule issue).
FindingFingerprint FingerprintOf(const ordered_json& issue);

enum class PairVerdict { kSame, kDifferent, kUncertain };

// What the fingerprints alone say of a finding now and one of the baseline.
PairVerdict ComparePair(const FindingFingerprint& now, const FindingFingerprint& before);

// What one run holds for a comparison: its findings (reviewed issues, then
// rule issues), its tests, and where and with which version it ran.
struct BaselineRun {
  std::string name;  // the run folder's name
  std::vector<ordered_json> findings;
  bool reviewed = false;  // it has its reviewed issues: it did not stop before the review
  std::vector<ExecutedTest> tests;
  std::optional<std::string> version;  // meta.json's; none when unknown
};

// The findings of a run folder: its reviewed issues that passed, then its
// rule issues.
std::vector<ordered_json> RunFindings(const std::filesystem::path& run_dir);

// Reads a run folder; test_cases are the current run's, looked up in it.
// A run that stopped early gives what it left.
BaselineRun ReadBaselineRun(const std::filesystem::path& run_dir,
                            const std::vector<TestCase>& test_cases);

struct ComparedFinding {
  ordered_json issue;
  BaselineState state = BaselineState::kNew;
  std::string fingerprint;  // FindingFingerprint::Key()
};

struct BaselineComparison {
  std::string baseline_run;
  std::vector<ComparedFinding> findings;  // the current ones, new or unchanged, in order
  std::vector<ComparedFinding> fixed;     // the baseline's not found again (absent)
  std::vector<std::string> newly_failing;
  std::vector<std::string> still_failing;
  std::vector<std::string> fixed_tests;
  // Lines on what could not be compared (another version, pairs left
  // undecided).
  std::vector<std::string> notes;
  int ai_pairs_asked = 0;

  std::size_t Count(BaselineState state) const;
};

ordered_json ToJson(const BaselineComparison& comparison);

// Matches now against before. Pairs the fingerprints cannot decide are asked
// of ai, when given, up to MAX_AI_PAIRS; an answer that fails leaves its pair
// unmatched. log receives the requests' lines.
Task<BaselineComparison> CompareWithBaseline(const BaselineRun& now, const BaselineRun& before,
                                             std::optional<AiContext> ai, Log* log);

// "Baseline <run>: 2 new, 5 unchanged, 1 fixed findings; tests: 1 newly
// failing, 0 still failing, 1 fixed."
std::string BaselineLine(const BaselineComparison& comparison);

// The comparison of the run in run_dir with the one in baseline_dir, written
// to run_dir's BASELINE_COMPARISON_FILE, its notes printed as warnings and
// BaselineLine on standard output,
// and its baseline run and counts recorded in ai's usage ledger (usage.json).
Task<BaselineComparison> CompareRunWithBaseline(const std::filesystem::path& run_dir,
                                                const std::filesystem::path& baseline_dir,
                                                const std::vector<TestCase>& test_cases,
                                                std::optional<AiContext> ai, Log* log);

// The state of each current finding by fingerprint, and the newly failing
// tests, as a run's BASELINE_COMPARISON_FILE holds them; nothing when the run
// was not compared.
struct StoredComparison {
  std::string baseline_run;
  std::map<std::string, BaselineState> states;  // by FindingFingerprint::Key()
  std::vector<ordered_json> fixed;              // the baseline's findings not found again
  std::set<std::string> newly_failing;

  // The state of one of the run's findings; one the comparison did not see is new.
  BaselineState StateOf(const ordered_json& issue) const;
};
std::optional<StoredComparison> ReadBaselineComparison(const std::filesystem::path& run_dir);

}  // namespace vantrel
