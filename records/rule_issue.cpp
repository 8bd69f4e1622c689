#include "records/rule_issue.h"

#include "records/issue_view.h"

namespace vantrel {
namespace {

constexpr const char* ENGINEER_KEY = "what_type_of_engineer_to_route_issue_to";
constexpr const char* CONSOLE_TEXT_KEY = "possibly_relevant_page_console_text";
constexpr const char* NETWORK_CALL_KEY = "possibly_relevant_network_call";
constexpr const char* PAGE_TEXT_KEY = "possibly_relevant_page_text";
constexpr const char* PAGE_ELEMENTS_KEY = "possibly_relevant_page_elements";

}  // namespace

void FromJson(const ordered_json& value, RuleElement& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "selector", out.selector, path);
  ReadField(object, "target", out.target, path);
  ReadField(object, "html", out.html, path);
  ReadField(object, "failure_summary", out.failure_summary, path);
}

void FromJson(const ordered_json& value, RuleIssue& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, IssueKey(IssueField::kTitle), out.title, path);
  ReadField(object, IssueKey(IssueField::kType), out.type, path);
  ReadField(object, IssueKey(IssueField::kConfidence), out.confidence, path);
  ReadField(object, IssueKey(IssueField::kPriority), out.priority, path);
  ReadField(object, IssueKey(IssueField::kWhyABug), out.why_a_bug, path);
  ReadField(object, IssueKey(IssueField::kWhyNotABug), out.why_not_a_bug, path);
  ReadField(object, "suggested_fix", out.suggested_fix, path);
  ReadField(object, IssueKey(IssueField::kWhyFix), out.why_fix, path);
  ReadField(object, ENGINEER_KEY, out.engineer, path);
  ReadField(object, CONSOLE_TEXT_KEY, out.console_text, path);
  ReadField(object, NETWORK_CALL_KEY, out.network_call, path);
  ReadField(object, PAGE_TEXT_KEY, out.page_text, path);
  ReadField(object, PAGE_ELEMENTS_KEY, out.page_elements, path);
  ReadField(object, "tester", out.tester, path);
  ReadField(object, "audit", out.audit, path);
  ReadField(object, "test_source", out.test_source, path);
  ReadField(object, "byline", out.byline, path);
  ReadField(object, "app", out.app, path);
  ReadField(object, "url", out.url, path);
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

ordered_json ToJson(const RuleIssue& issue) {
  ordered_json json = ordered_json::object();
  json[IssueKey(IssueField::kTitle)] = issue.title;
  json[IssueKey(IssueField::kType)] = issue.type;
  json[IssueKey(IssueField::kConfidence)] = issue.confidence;
  json[IssueKey(IssueField::kPriority)] = issue.priority;
  json[IssueKey(IssueField::kWhyABug)] = issue.why_a_bug;
  json[IssueKey(IssueField::kWhyNotABug)] = issue.why_not_a_bug;
  json["suggested_fix"] = issue.suggested_fix;
  json[IssueKey(IssueField::kWhyFix)] = issue.why_fix;
  json[ENGINEER_KEY] = issue.engineer;
  json[CONSOLE_TEXT_KEY] = issue.console_text;
  json[NETWORK_CALL_KEY] = issue.network_call;
  json[PAGE_TEXT_KEY] = issue.page_text;
  json[PAGE_ELEMENTS_KEY] = issue.page_elements;
  json["tester"] = issue.tester;
  json["audit"] = issue.audit;
  json["test_source"] = issue.test_source;
  json["byline"] = issue.byline;
  json["app"] = issue.app;
  json["url"] = issue.url;
  json["rule_based"] = issue.rule_based;
  json["rule_id"] = issue.rule_id;
  json["impact"] = issue.impact;
  json["wcag"] = issue.wcag;
  json["tags"] = issue.tags;
  json["help"] = issue.help;
  json["help_url"] = issue.help_url;
  json["elements"] = ToJson(issue.elements);
  json["elements_total"] = issue.elements_total;
  if (issue.screenshot) json["screenshot"] = *issue.screenshot;
  return json;
}

}  // namespace vantrel
