/*
 * Each gate counts what it is given and returns either nothing or one sentence that starts "Gate
 * failed:" and ends with the option that set it. GateFailure joins those sentences into its
 * message, one per line.
 */
#include "export/gates.h"

#include "records/issue_view.h"

namespace vantrel {
namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  // The lines are separated by newlines, with none before the first or after the last.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

long long CountAtLeast(const std::vector<ordered_json>& issues, int min_priority) {
  long long count = 0;
  for (const ordered_json& issue : issues) {
    // An issue counts when its priority number is at least min_priority: with 8, priorities 8, 9
    // and 10 count.
    if (IssueView(issue).Number(IssueField::kPriority) >= min_priority) ++count;
  }
  return count;
}

// "1 reviewed issue", "2 reviewed issues".
std::string Counted(long long count, const std::string& noun) {
  // Example: 1 gives "1 reviewed issue"; 0 and 2 take the plural "s".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<std::string> PriorityGate(const std::vector<ordered_json>& issues, int min_priority,
                                        const std::vector<ordered_json>& rule_issues) {
  const long long urgent = CountAtLeast(issues, min_priority);
  const long long urgent_rules = CountAtLeast(rule_issues, min_priority);
  // Nothing is returned when neither list has an issue at or above min_priority.
  if (urgent + urgent_rules == 0) return std::nullopt;
  std::vector<std::string> counted;
  if (urgent > 0) counted.push_back(Counted(urgent, "reviewed issue"));
  if (urgent_rules > 0) counted.push_back(Counted(urgent_rules, "accessibility rule issue"));
  // The verb follows the total: 1 reviewed issue alone "has"; 2 reviewed and 1 rule issue "have".
  const bool one = urgent + urgent_rules == 1;
  const std::string priority = std::to_string(min_priority);
  // counted holds one or two parts, so front and back are the two parts joined by "and", or front
  // alone when there is one.
  return "Gate failed: " + counted.front() + (counted.size() > 1 ? " and " + counted.back() : "") +
         (one ? " has" : " have") + " priority " + priority + " or more (--fail-on-priority " +
         priority + ").";
}

std::optional<std::string> NewPriorityGate(const std::vector<ordered_json>& new_findings,
                                           int min_priority, std::size_t newly_failing_tests) {
  const long long urgent = CountAtLeast(new_findings, min_priority);
  // A newly failing test fails the gate whatever the priority of the new findings.
  if (urgent == 0 && newly_failing_tests == 0) return std::nullopt;
  std::vector<std::string> counted;
  if (urgent > 0) {
    // Each part carries its own verb, since the two clauses say different things: "2 new findings
    // have priority 8 or more and 1 test fails ...".
    counted.push_back(Counted(urgent, "new finding") + (urgent == 1 ? " has" : " have") +
                      " priority " + std::to_string(min_priority) + " or more");
  }
  if (newly_failing_tests > 0) {
    const auto tests = static_cast<long long>(newly_failing_tests);
    counted.push_back(Counted(tests, "test") + (tests == 1 ? " fails" : " fail") +
                      " that did not fail in the baseline run");
  }
  return "Gate failed: " + counted.front() + (counted.size() > 1 ? " and " + counted.back() : "") +
         " (--fail-on-new-priority " + std::to_string(min_priority) + ").";
}

std::optional<std::string> TestFailureGate(const std::vector<ExecutedTest>& tests) {
  int failed = 0, broken = 0, errors = 0;
  for (const ExecutedTest& test : tests) {
    // Each comparison adds 1 or 0; passed and not-run tests count nowhere.
    failed += test.outcome == TestOutcome::kFailed;
    broken += test.outcome == TestOutcome::kBroken;
    errors += test.outcome == TestOutcome::kError;
  }
  if (failed == 0 && broken == 0 && errors == 0) return std::nullopt;
  std::string why;
  if (failed > 0) {
    why =
        std::to_string(failed) + (failed == 1 ? " executed test failed" : " executed tests failed");
  }
  if (broken > 0) {
    // Parts are joined by ", ": 1 failed and 2 broken give "1 executed test failed, 2 tests
    // stopped without a result".
    why += (why.empty() ? "" : ", ") + std::to_string(broken) + (broken == 1 ? " test" : " tests") +
           " stopped without a result";
  }
  if (errors > 0) {
    why += (why.empty() ? "" : ", ") + std::to_string(errors) + (errors == 1 ? " test" : " tests") +
           " could not run (the AI gave no answer)";
  }
  return "Gate failed: " + why + " (--fail-on-test-failure).";
}

std::optional<std::string> DriftGate(int healed_steps) {
  // No healed step, no failure; replayed or failed steps do not enter this count.
  if (healed_steps == 0) return std::nullopt;
  return "Gate failed: " + std::to_string(healed_steps) +
         (healed_steps == 1 ? " replayed step drifted and was healed"
                            : " replayed steps drifted and were healed") +
         " (--fail-on-drift).";
}

// Error's message is the gate lines joined by newlines.
GateFailure::GateFailure(const std::vector<std::string>& lines) : Error(Joined(lines)) {}

}  // namespace vantrel
