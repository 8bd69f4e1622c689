#include "agent/test_case_folder.h"

namespace vantrel {
namespace {

bool IsKept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.';
}

void AppendEscaped(std::string& name, unsigned char c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  name += '%';
  name += HEX[c >> 4];
  name += HEX[c & 0x0F];
}

}  // namespace

std::string TestCaseFolderName(const std::string& test_case_id) {
  // '%' is always escaped itself, so a name that is only "%" or holds "%2E"
  // where no '%' was can come from nothing else: the special cases below stay
  // distinct from every ordinary identifier.
  if (test_case_id.empty()) return "%";
  if (test_case_id == "." || test_case_id == "..") {
    std::string name;
    for (char c : test_case_id) AppendEscaped(name, static_cast<unsigned char>(c));
    return name;
  }
  std::string name;
  name.reserve(test_case_id.size());
  for (char c : test_case_id) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsKept(byte)) {
      name += c;
    } else {
      AppendEscaped(name, byte);
    }
  }
  return name;
}

std::filesystem::path TestCaseResultsDir(const std::filesystem::path& out_dir, const std::string& test_case_id) {
  return out_dir / AI_EXEC_RESULTS_DIR / TestCaseFolderName(test_case_id);
}

}  // namespace vantrel
