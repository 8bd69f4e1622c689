#include "agent/case_folder.h"

#include "support/crypto_library.h"

namespace vantrel {
namespace {

// A file name may hold 255 bytes; the longest name made from a folder name
// (the information page's self-contained copy,
// "dc_info_branded_<name>_embedded.html") adds 30, the rest is spare.
constexpr std::size_t MAX_NAME_BYTES = 255 - 32;
// Hex digits of the identifier's SHA-256 that end a shortened name.
constexpr std::size_t HASH_DIGITS = 16;
// Never kept as it stands, so only a shortened name holds it.
constexpr char SHORTENED_MARK = '~';

bool IsKept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

void AppendEscaped(std::string& name, unsigned char c) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  name += '%';
  name += HEX[c >> 4];
  name += HEX[c & 0x0F];
}

std::string HashDigits(const std::string& text) { return Sha256Hex(text).substr(0, HASH_DIGITS); }

// The escaped form of one UTF-8 character (or stray byte) starting at start.
std::string EscapedCharacter(const std::string& text, std::size_t& start) {
  std::string piece;
  std::size_t end = start + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  for (; start < end; ++start) {
    const auto byte = static_cast<unsigned char>(text[start]);
    if (IsKept(byte)) {
      piece += static_cast<char>(byte);
    } else {
      AppendEscaped(piece, byte);
    }
  }
  return piece;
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
  for (std::size_t at = 0; at < test_case_id.size();) name += EscapedCharacter(test_case_id, at);
  if (name.size() <= MAX_NAME_BYTES) return name;

  // Too long for the file system: whole characters of the start, then a hash
  // of the whole identifier so that long ones sharing a start stay apart.
  const std::size_t kept_bytes = MAX_NAME_BYTES - 1 - HASH_DIGITS;
  std::string shortened;
  for (std::size_t at = 0; at < test_case_id.size();) {
    std::string piece = EscapedCharacter(test_case_id, at);
    if (shortened.size() + piece.size() > kept_bytes) break;
    shortened += piece;
  }
  return shortened + SHORTENED_MARK + HashDigits(test_case_id);
}

std::filesystem::path TestCaseResultsDir(const std::filesystem::path& out_dir,
                                         const std::string& test_case_id) {
  return out_dir / AI_EXEC_RESULTS_DIR / TestCaseFolderName(test_case_id);
}

}  // namespace vantrel
