// Issue records from the accessibility rule engine's violations
// (axe_results.json of the capture): one issue per violated rule, in the
// run's issue format, marked `rule_based` and carrying the rule id, impact,
// WCAG criteria, help text and address, and its first elements with their
// selectors and HTML. They are findings, not guesses: they skip the AI
// review and the deduplication, and their file is rule_issues.json.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "records/rule_issue.h"
#include "support/json.h"

namespace vantrel {

inline constexpr const char* RULE_ISSUES_FILE = "rule_issues.json";
inline constexpr const char* RULE_TESTER = "Accessibility Rules";

// The engine's impact on the priority scale of issues (1-10).
struct ImpactPriority {
  const char* impact;
  int priority;
};
inline constexpr ImpactPriority IMPACT_PRIORITIES[] = {
    {"critical", 9}, {"serious", 7}, {"moderate", 5}, {"minor", 3}};
// An impact the table does not know counts as moderate.
int PriorityOfImpact(const std::string& impact);

// The WCAG success criteria among rule tags: "wcag111" -> "1.1.1", "wcag1412"
// -> "1.4.12"; level tags ("wcag2aa") are not criteria.
std::vector<std::string> WcagCriteria(const ordered_json& tags);

// "a >> b" for a target whose element lies in frame a; a shadow-root step
// inside one document is written "host >>> inner".
std::string SelectorText(const ordered_json& target);

struct RulePage {
  std::string app;
  std::string url;
  std::filesystem::path run_dir;  // where the rule screenshots are
};

// One issue per entry of the results' violations, in their order.
std::vector<RuleIssue> RuleIssues(const ordered_json& axe_results, const RulePage& page);

// The rule issues of a run; none when it has no rule_issues.json. Raises
// when the file cannot be read or holds no list: a gate must not pass on it.
std::vector<ordered_json> ReadRuleIssues(const std::filesystem::path& run_dir);

}  // namespace vantrel
