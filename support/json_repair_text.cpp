/*
 * Text-level helpers for the repair reader: recognising ASCII and typographic quote marks and
 * which marks close each kind, measuring ASCII and Unicode spaces, and encoding code points or
 * replacing invalid bytes as UTF-8. Every function is a pure check on a text and a byte position,
 * with no shared state. Lengths returned are byte counts, so callers advance over multibyte marks
 * and spaces by adding them.
 */
#include "support/json_repair_text.h"

namespace vantrel::json_repair {
namespace {

constexpr std::string_view LEFT_DOUBLE = "\u201c";
constexpr std::string_view RIGHT_DOUBLE = "\u201d";
constexpr std::string_view LEFT_SINGLE = "\u2018";
constexpr std::string_view RIGHT_SINGLE = "\u2019";
constexpr std::string_view ACUTE = "\u00b4";

// U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000 and U+FEFF.
constexpr std::string_view UNICODE_SPACES[] = {
    "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200a", "\u202f", "\u205f", "\u3000", "\ufeff"};

// substr shortens the view at the text's end, so a mark that would run past the end never matches.
bool MarkAt(std::string_view text, size_t at, std::string_view mark) {
  return text.substr(at, mark.size()) == mark;
}

// The sequence length from its lead byte; 0 for continuation bytes (0x80 to 0xBF) and bytes no
// sequence can start with, which CodePointAt then rejects.
size_t Utf8Length(unsigned char byte) {
  return byte < 0x80           ? 1
         : (byte >> 5) == 0x6  ? 2
         : (byte >> 4) == 0xE  ? 3
         : (byte >> 3) == 0x1E ? 4
                               : 0;
}

// The code point of the well-formed sequence of `length` bytes at `at`, or
// nothing when the bytes are no valid UTF-8.
std::optional<unsigned> CodePointAt(const std::string& text, size_t at, size_t length) {
  if (length == 0 || at + length > text.size()) return std::nullopt;
  auto byte = static_cast<unsigned char>(text[at]);
  if (length == 1) return byte;
  // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  unsigned code = byte & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[at + k]);
    if ((next >> 6) != 0x2) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), code points past U+10FFFF and
  // surrogates.
  static constexpr unsigned MIN[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < MIN[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return std::nullopt;
  return code;
}

}  // namespace

// Example: 0x20AC gives E2 82 AC. Surrogates are not checked here.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Each byte that starts no valid sequence becomes one U+FFFD, and the scan resumes at the next
// byte. So E2 82 followed by `a` gives two replacements and then `a`. Without any replacement the
// input is returned as it came.
std::string ValidUtf8(std::string text) {
  std::string out;
  size_t i = 0;
  bool changed = false;
  while (i < text.size()) {
    size_t length = Utf8Length(static_cast<unsigned char>(text[i]));
    if (CodePointAt(text, i, length)) {
      out.append(text, i, length);
      i += length;
    } else {
      AppendUtf8(out, 0xFFFD);
      changed = true;
      ++i;
    }
  }
  return changed ? out : text;
}

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

size_t SpaceLength(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  if (IsAsciiSpace(text[at])) return 1;
  // Every Unicode space starts with a byte of 0x80 or more, so ASCII bytes skip the table.
  if (static_cast<unsigned char>(text[at]) < 0x80) return 0;
  for (std::string_view space : UNICODE_SPACES) {
    if (MarkAt(text, at, space)) return space.size();
  }
  return 0;
}

// Only left typographic quotes open strings; right ones and the acute only close, which
// IsQuoteMarkAt still counts as quote marks.
std::optional<QuoteMark> OpeningQuoteAt(std::string_view text, size_t at) {
  if (at >= text.size()) return std::nullopt;
  if (text[at] == '"') return QuoteMark{Quote::DOUBLE, 1};
  if (text[at] == '\'') return QuoteMark{Quote::SINGLE, 1};
  if (text[at] == '`') return QuoteMark{Quote::BACKTICK, 1};
  if (MarkAt(text, at, LEFT_DOUBLE)) return QuoteMark{Quote::CURLY_DOUBLE, LEFT_DOUBLE.size()};
  if (MarkAt(text, at, LEFT_SINGLE)) return QuoteMark{Quote::CURLY_SINGLE, LEFT_SINGLE.size()};
  return std::nullopt;
}

// Returns the closing mark's byte length, 0 for none. Backtick strings also close at an apostrophe
// or an acute, and typographic strings also close at their own left mark.
size_t ClosingQuoteLength(std::string_view text, size_t at, Quote quote) {
  if (at >= text.size()) return 0;
  switch (quote) {
    case Quote::DOUBLE:
      return text[at] == '"' ? 1 : 0;
    case Quote::SINGLE:
      return text[at] == '\'' ? 1 : 0;
    case Quote::BACKTICK:
      if (text[at] == '`' || text[at] == '\'') return 1;
      return MarkAt(text, at, ACUTE) ? ACUTE.size() : 0;
    case Quote::CURLY_DOUBLE:
      if (MarkAt(text, at, RIGHT_DOUBLE)) return RIGHT_DOUBLE.size();
      return MarkAt(text, at, LEFT_DOUBLE) ? LEFT_DOUBLE.size() : 0;
    case Quote::CURLY_SINGLE:
      if (MarkAt(text, at, RIGHT_SINGLE)) return RIGHT_SINGLE.size();
      return MarkAt(text, at, LEFT_SINGLE) ? LEFT_SINGLE.size() : 0;
  }
  return 0;
}

bool IsQuoteMarkAt(std::string_view text, size_t at) {
  return OpeningQuoteAt(text, at) || MarkAt(text, at, RIGHT_DOUBLE) ||
         MarkAt(text, at, RIGHT_SINGLE) || MarkAt(text, at, ACUTE);
}

}  // namespace vantrel::json_repair
