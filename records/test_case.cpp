/*
 * Turns a run's test case list into TestCase values one for one, keeping a blank TestCase for each
 * entry that is not an object.
 */
#include "records/test_case.h"

namespace vantrel {

std::vector<TestCase> TestCasesReadBack(const ordered_json& list) {
  std::vector<TestCase> test_cases;
  if (!list.is_array()) return test_cases;
  for (const ordered_json& entry : list) {
    TestCase& test_case = test_cases.emplace_back();
    if (entry.is_object()) FromJson(entry, test_case, JsonPath());
  }
  return test_cases;
}

}  // namespace vantrel
