/*
 * Picks the first non-empty string among name, title and identifier, else "Untitled".
 */
#include "agent/case_label.h"

namespace vantrel {

std::string TestCaseLabel(const TestCase& test_case) {
  for (const char* key : {"test_case_name", "title", "test_case_id"}) {
    const ordered_json& value = test_case.Field(key);
    if (value.is_string() && !value.get<std::string>().empty()) return value.get<std::string>();
  }
  return "Untitled";
}

}  // namespace vantrel
