// The gates a CI job sets on a run: fail when a reviewed issue is urgent
// enough, or when an executed test did not pass. Each gate answers the one
// line that says why it failed; GateFailure carries those lines to the entry
// point, which prints them and ends with EXIT_GATE_FAILED.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/executed_tests.h"
#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

inline constexpr int LOWEST_PRIORITY = 1;
inline constexpr int HIGHEST_PRIORITY = 10;

// "Gate failed: 2 reviewed issues have priority 8 or more (--fail-on-priority
// 8)." when any issue's bug_priority is at least min_priority; accessibility
// rule issues count too ("... 2 reviewed issues and 1 accessibility rule
// issue have ...").
std::optional<std::string> PriorityGate(const std::vector<ordered_json>& issues, int min_priority,
                                        const std::vector<ordered_json>& rule_issues = {});

// "Gate failed: 2 new findings have priority 8 or more and 1 test fails
// that passed in the baseline run (--fail-on-new-priority 8)." when a
// finding the baseline did not have is at least min_priority, or a test
// fails newly.
std::optional<std::string> NewPriorityGate(const std::vector<ordered_json>& new_findings,
                                           int min_priority, std::size_t newly_failing_tests);

// "Gate failed: 1 executed test failed (--fail-on-test-failure)." when a test
// failed or stopped without a result; tests that never started do not count.
std::optional<std::string> TestFailureGate(const std::vector<ExecutedTest>& tests);

// "Gate failed: 1 replayed step drifted and was healed (--fail-on-drift)."
// when any step of a replay had to be taken over by the agent.
std::optional<std::string> DriftGate(int healed_steps);

// A run whose command succeeded but that a gate failed; what() holds one
// line per failed gate.
class GateFailure : public Error {
 public:
  explicit GateFailure(const std::vector<std::string>& lines);
};

}  // namespace vantrel
