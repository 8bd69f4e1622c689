// An issue of the accessibility rule engine (one violated rule of a page),
// as rule_issues.json holds it: the run's issue keys (bug_title and the
// rest, see records/issue_view.h) and the rule's own (rule id, impact, WCAG
// criteria, help and its address, the first elements). The program writes
// every field itself, so each is typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// One element the rule flagged.
struct RuleElement {
  std::string selector;
  ordered_json target;  // the engine's target as given: a selector list, frames nested
  std::string html;
  std::string failure_summary;
};

struct RuleIssue {
  std::string title;
  std::vector<std::string> type;  // "Accessibility" and the WCAG levels
  std::int64_t confidence = 10;   // a finding, not a guess
  std::int64_t priority = 0;
  std::string why_a_bug;
  std::string why_not_a_bug;
  std::string suggested_fix;
  std::string why_fix;
  std::string engineer;  // what_type_of_engineer_to_route_issue_to
  std::string console_text;
  std::string network_call;
  std::string page_text;
  std::string page_elements;
  std::string tester;
  std::string audit;
  std::string test_source;
  std::string byline;
  std::string app;
  std::string url;
  bool rule_based = true;
  std::string rule_id;
  std::string impact;
  std::vector<std::string> wcag;
  ordered_json tags;  // the engine's tags as given
  std::string help;
  std::string help_url;
  std::vector<RuleElement> elements;
  std::int64_t elements_total = 0;
  std::optional<std::string> screenshot;  // relative to the run folder
};

void FromJson(const ordered_json& value, RuleElement& out, const JsonPath& path);
void FromJson(const ordered_json& value, RuleIssue& out, const JsonPath& path);

ordered_json ToJson(const RuleElement& element);
ordered_json ToJson(const RuleIssue& issue);

}  // namespace vantrel
