// One finding of an audit, as the model answered it and the audit labelled
// it: an entry of all_issues.json, deduplicated_issues.json and of the
// reviewed issues. A model answers the keys of records/issue_view.h and may
// add keys of its own, in any order, and give a value of another type than
// asked (a number as a text, a list as one text); the files keep what it
// answered. So an Issue holds its fields in the order they came, reads them
// by IssueField leniently (View), and changes them only through Set and
// SetWhenMissing, which keep every other key and the order.
#pragma once

#include <string>
#include <vector>

#include "records/issue_view.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

class Issue {
 public:
  IssueView View() const { return IssueView(fields_); }
  // The value in place of the stored one, or appended when there is none.
  void Set(IssueField field, ordered_json value);
  // Sets text when the field is missing or null.
  void SetWhenMissing(IssueField field, const std::string& text);

  friend void FromJson(const ordered_json& value, Issue& out, const JsonPath& path);
  friend ordered_json ToJson(const Issue& issue) { return issue.fields_; }

 private:
  ordered_json fields_ = ordered_json::object();
};

// An object of any keys; other values raise JsonFieldError.
void FromJson(const ordered_json& value, Issue& out, const JsonPath& path);

}  // namespace vantrel
