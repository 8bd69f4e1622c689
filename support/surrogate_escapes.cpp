#include "support/surrogate_escapes.h"

#include <cctype>
#include <cstdlib>

namespace vantrel {
namespace {

constexpr std::size_t ESCAPE_LENGTH = 6;  // \uXXXX

// The code unit of the \u escape at at, or -1 when there is none.
long EscapedUnit(const std::string& text, std::size_t at) {
  if (at + ESCAPE_LENGTH > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  for (std::size_t i = at + 2; i < at + ESCAPE_LENGTH; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return -1;
  }
  return std::strtol(text.substr(at + 2, 4).c_str(), nullptr, 16);
}

bool IsHigh(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ReplaceLoneSurrogateEscapes(std::string json_text) {
  // Most texts hold no surrogate escape at all: leave them untouched.
  if (json_text.find("\\ud") == std::string::npos && json_text.find("\\uD") == std::string::npos) {
    return json_text;
  }
  for (std::size_t at = 0; at < json_text.size(); ++at) {
    if (json_text[at] != '\\') continue;
    const long unit = EscapedUnit(json_text, at);
    if (unit < 0) {
      ++at;  // an escape of another kind: its character is no escape of its own
      continue;
    }
    if (IsHigh(unit) && IsLow(EscapedUnit(json_text, at + ESCAPE_LENGTH))) {
      at += 2 * ESCAPE_LENGTH - 1;
    } else if (IsHigh(unit) || IsLow(unit)) {
      json_text.replace(at + 2, 4, "fffd");
      at += ESCAPE_LENGTH - 1;
    } else {
      at += ESCAPE_LENGTH - 1;
    }
  }
  return json_text;
}

}  // namespace vantrel
