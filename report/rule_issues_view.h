// The report's section of accessibility rule issues: one card per violated
// rule (impact, priority, WCAG criteria, the engine's help link, the
// elements with their selectors and HTML, the screenshot that boxes them),
// the options of its impact and rule filters, and the links from AI
// accessibility issues to the rule violations on the same elements.
#pragma once

#include <filesystem>

#include "support/json.h"

namespace vantrel::report {

// view.rules: {has_rules, count, cards, impact_options, rule_options}.
// rule_issues is the record's rule_issues_per_page (anything else: none).
ordered_json RuleIssuesView(const ordered_json& rule_issues, const std::filesystem::path& out_dir);

// Whether an AI issue is an accessibility finding that names an element the
// rule issue flagged: by its id ("#email", id="email"), its selector or its
// opening tag, in the issue's possibly_relevant_page_elements.
bool PointsAtRuleElement(const ordered_json& ai_issue, const ordered_json& rule_issue);

// Gives each card of issue_cards (made from the objects of ai_issues, in
// order) rule_links [{anchor, rule_id}] and has_rule_links.
void LinkRuleViolations(ordered_json& issue_cards, const ordered_json& ai_issues,
                        const ordered_json& rule_issues);

}  // namespace vantrel::report
