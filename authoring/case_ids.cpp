#include "authoring/case_ids.h"

#include "support/short_id.h"

namespace vantrel {

std::string CutToCharacters(const std::string& text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_char = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_char && chars++ == max_chars) return text.substr(0, i);
  }
  return text;
}

void TestCaseIds::Assign(TestCase& test_case) {
  const ordered_json given = test_case.Field("test_case_id");
  std::string id;
  if (given.is_string()) {
    id = given.get<std::string>();
  } else if (!given.is_null()) {
    id = given.dump();
  }
  id = id.empty() ? NewShortId() : CutToCharacters(id, MAX_TEST_CASE_ID_LENGTH);
  // Suffixes count up past identifiers the set already holds ("a", "a",
  // "a_1" gives "a", "a_1", "a_1_1"), so no two results share a folder.
  std::string unique = id;
  for (int suffix = 1; used_.count(unique) > 0; ++suffix)
    unique = id + "_" + std::to_string(suffix);
  used_.insert(unique);
  test_case.Set("test_case_id", unique);
  test_case.Set("tc_case_id_ai", given);
}

}  // namespace vantrel
