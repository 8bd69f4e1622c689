// The text of a file under tests/fixtures/records, byte for byte.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace vantrel::testing {

inline std::string RecordFixtureText(const std::string& name) {
  std::ifstream file(std::string(VANTREL_FIXTURES_DIR) + "/records/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace vantrel::testing
