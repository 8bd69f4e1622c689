/*
 * Converts rule engine issues and their flagged elements between JSON objects and typed structs,
 * in both directions with the same keys. The shared issue keys come from IssueKey, so they match
 * the run's other issues, while the rule's own keys are spelled out as literals. ToJson writes the
 * keys in the reader's order, and ordered_json keeps that insertion order in the output. Reading
 * goes field by field through ReadField with the given path, so a failure can name the key that
 * broke.
 */
#include "records/rule_issue.h"

#include "records/issue_view.h"

namespace vantrel {

// The four keys are read into their typed members; target goes into an ordered_json member, so its
// nested shape passes through unchanged.
void FromJson(const ordered_json& value, RuleElement& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "selector", out.selector, path);
  ReadField(object, "target", out.target, path);
  ReadField(object, "html", out.html, path);
  ReadField(object, "failure_summary", out.failure_summary, path);
}

// Every field of the struct is read: first the nineteen shared issue keys through IssueKey, then
// the rule engine's own keys as literals.
void FromJson(const ordered_json& value, RuleIssue& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, IssueKey(IssueField::kTitle), out.title, path);
  ReadField(object, IssueKey(IssueField::kType), out.type, path);
  ReadField(object, IssueKey(IssueField::kConfidence), out.confidence, path);
  ReadField(object, IssueKey(IssueField::kPriority), out.priority, path);
  ReadField(object, IssueKey(IssueField::kWhyABug), out.why_a_bug, path);
  ReadField(object, IssueKey(IssueField::kWhyNotABug), out.why_not_a_bug, path);
  ReadField(object, IssueKey(IssueField::kSuggestedFix), out.suggested_fix, path);
  ReadField(object, IssueKey(IssueField::kWhyFix), out.why_fix, path);
  ReadField(object, IssueKey(IssueField::kEngineer), out.engineer, path);
  ReadField(object, IssueKey(IssueField::kConsoleText), out.console_text, path);
  ReadField(object, IssueKey(IssueField::kNetworkCall), out.network_call, path);
  ReadField(object, IssueKey(IssueField::kPageText), out.page_text, path);
  ReadField(object, IssueKey(IssueField::kPageElements), out.page_elements, path);
  ReadField(object, IssueKey(IssueField::kTester), out.tester, path);
  ReadField(object, IssueKey(IssueField::kAudit), out.audit, path);
  ReadField(object, IssueKey(IssueField::kTestSource), out.test_source, path);
  ReadField(object, IssueKey(IssueField::kByline), out.byline, path);
  ReadField(object, IssueKey(IssueField::kApp), out.app, path);
  ReadField(object, IssueKey(IssueField::kUrl), out.url, path);
  // From here on the keys belong to the rule engine alone and have no IssueKey entry.
  ReadField(object, "rule_based", out.rule_based, path);
  ReadField(object, "rule_id", out.rule_id, path);
  ReadField(object, "impact", out.impact, path);
  ReadField(object, "wcag", out.wcag, path);
  ReadField(object, "tags", out.tags, path);
  ReadField(object, "help", out.help, path);
  ReadField(object, "help_url", out.help_url, path);
  ReadField(object, "elements", out.elements, path);
  ReadField(object, "elements_total", out.elements_total, path);
  ReadField(object, "screenshot", out.screenshot, path);
}

ordered_json ToJson(const RuleElement& element) {
  ordered_json json = ordered_json::object();
  json["selector"] = element.selector;
  json["target"] = element.target;
  json["html"] = element.html;
  json["failure_summary"] = element.failure_summary;
  return json;
}

// Writes every field under the same key the reader uses, in the same order, so a written issue
// keeps the layout that FromJson expects.
ordered_json ToJson(const RuleIssue& issue) {
  ordered_json json = ordered_json::object();
  json[IssueKey(IssueField::kTitle)] = issue.title;
  json[IssueKey(IssueField::kType)] = issue.type;
  json[IssueKey(IssueField::kConfidence)] = issue.confidence;
  json[IssueKey(IssueField::kPriority)] = issue.priority;
  json[IssueKey(IssueField::kWhyABug)] = issue.why_a_bug;
  json[IssueKey(IssueField::kWhyNotABug)] = issue.why_not_a_bug;
  json[IssueKey(IssueField::kSuggestedFix)] = issue.suggested_fix;
  json[IssueKey(IssueField::kWhyFix)] = issue.why_fix;
  json[IssueKey(IssueField::kEngineer)] = issue.engineer;
  json[IssueKey(IssueField::kConsoleText)] = issue.console_text;
  json[IssueKey(IssueField::kNetworkCall)] = issue.network_call;
  json[IssueKey(IssueField::kPageText)] = issue.page_text;
  json[IssueKey(IssueField::kPageElements)] = issue.page_elements;
  json[IssueKey(IssueField::kTester)] = issue.tester;
  json[IssueKey(IssueField::kAudit)] = issue.audit;
  json[IssueKey(IssueField::kTestSource)] = issue.test_source;
  json[IssueKey(IssueField::kByline)] = issue.byline;
  json[IssueKey(IssueField::kApp)] = issue.app;
  json[IssueKey(IssueField::kUrl)] = issue.url;
  json["rule_based"] = issue.rule_based;
  json["rule_id"] = issue.rule_id;
  json["impact"] = issue.impact;
  json["wcag"] = issue.wcag;
  json["tags"] = issue.tags;
  json["help"] = issue.help;
  json["help_url"] = issue.help_url;
  // elements is converted through ToJson instead of being assigned directly, as the string and
  // number fields are.
  json["elements"] = ToJson(issue.elements);
  json["elements_total"] = issue.elements_total;
  // A missing screenshot leaves the key out instead of writing null, so the output has the key
  // only for issues with their own picture.
  if (issue.screenshot) json["screenshot"] = *issue.screenshot;
  return json;
}

}  // namespace vantrel
