/*
 * Maps each IssueField to its JSON key and answers IssueView's reads by looking that key up with
 * the lenient helpers of support/json_fields.h. Changing a spelling here changes it for every
 * writer and reader at once, and records stored under the old key then read as missing, giving the
 * fallback.
 */
#include "records/issue_view.h"

#include "support/json_fields.h"

namespace vantrel {

// Every enumerator returns from its own case, so a new IssueField needs a case here.
const char* IssueKey(IssueField field) {
  switch (field) {
    case IssueField::kTitle:
      return "bug_title";
    case IssueField::kType:
      return "bug_type";
    case IssueField::kConfidence:
      return "bug_confidence";
    case IssueField::kPriority:
      return "bug_priority";
    case IssueField::kWhyABug:
      return "bug_reasoning_why_a_bug";
    case IssueField::kWhyNotABug:
      return "bug_reasoning_why_not_a_bug";
    case IssueField::kWhyFix:
      return "bug_why_fix";
    case IssueField::kSuggestedFix:
      return "suggested_fix";
    case IssueField::kEngineer:
      return "what_type_of_engineer_to_route_issue_to";
    case IssueField::kConsoleText:
      return "possibly_relevant_page_console_text";
    case IssueField::kNetworkCall:
      return "possibly_relevant_network_call";
    case IssueField::kPageText:
      return "possibly_relevant_page_text";
    case IssueField::kPageElements:
      return "possibly_relevant_page_elements";
    case IssueField::kTester:
      return "tester";
    case IssueField::kAudit:
      return "audit";
    case IssueField::kTestSource:
      return "test_source";
    case IssueField::kByline:
      return "byline";
    case IssueField::kApp:
      return "app";
    case IssueField::kUrl:
      return "url";
    case IssueField::kImageUrl:
      return "image_url";
    case IssueField::kScreenshotUrl:
      return "screenshot_url";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "";
}

std::string IssueView::Text(IssueField field, const std::string& fallback) const {
  return FieldText(issue_, IssueKey(field), fallback);
}

// For a kType of ["layout", "text"] this gives "layout, text".
std::string IssueView::Joined(IssueField field, const std::string& fallback) const {
  return JoinedField(issue_, IssueKey(field), fallback);
}

double IssueView::Number(IssueField field, double fallback) const {
  return NumberField(issue_, IssueKey(field), fallback);
}

ordered_json IssueView::Value(IssueField field, ordered_json fallback) const {
  return ValueOr(issue_, IssueKey(field), std::move(fallback));
}

const ordered_json& IssueView::Field(IssueField field) const {
  return Member(issue_, IssueKey(field));
}

}  // namespace vantrel
