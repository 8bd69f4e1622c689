// Identifiers of generated and imported test cases. The AI's identifier is
// kept as it gave it (tc_case_id_ai) and normalised into test_case_id:
// cut to 40 characters, a random one when missing, and unique within one
// generated set. Result folders are still named through TestCaseFolderName.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "records/test_case.h"

namespace vantrel {

inline constexpr std::size_t MAX_TEST_CASE_ID_LENGTH = 40;

// The first max_chars characters (UTF-8 code points) of text.
std::string CutToCharacters(const std::string& text, std::size_t max_chars);

// Assigns the identifiers of the test cases of one set, in order.
class TestCaseIds {
 public:
  // Sets test_case_id (normalised; later uses of an identifier get "_1",
  // "_2", ...) and tc_case_id_ai (the AI's value, null when it gave none).
  void Assign(TestCase& test_case);

 private:
  std::set<std::string> used_;
};

}  // namespace vantrel
