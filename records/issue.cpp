/*
 * Sets and parses issue records, keeping every key the model gave in its order.
 */
#include "records/issue.h"

namespace vantrel {

void Issue::Set(IssueField field, ordered_json value) {
  fields_[IssueKey(field)] = std::move(value);
}

void Issue::SetWhenMissing(IssueField field, const std::string& text) {
  // A stored null counts as missing here.
  if (View().Field(field).is_null()) Set(field, text);
}

void FromJson(const ordered_json& value, Issue& out, const JsonPath& path) {
  out.fields_ = ObjectAt(value, path);
}

}  // namespace vantrel
