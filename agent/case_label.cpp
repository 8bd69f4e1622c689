#include "agent/case_label.h"

namespace vantrel {

std::string TestCaseLabel(const ordered_json& test_case) {
  if (!test_case.is_object()) return "Untitled";
  for (const char* key : {"test_case_name", "title", "test_case_id"}) {
    const auto value = test_case.find(key);
    if (value != test_case.end() && value->is_string() && !value->get<std::string>().empty()) {
      return value->get<std::string>();
    }
  }
  return "Untitled";
}

}  // namespace vantrel
