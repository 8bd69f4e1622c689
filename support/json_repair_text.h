// Character-level helpers of the lenient JSON reader (support/json_repair.h):
// UTF-8 writing and checking, and the Unicode spaces and quote marks that
// models type between and around JSON tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::json_repair {

void AppendUtf8(std::string& out, unsigned code);

// Valid UTF-8 kept as it is, each invalid byte replaced by U+FFFD, so the
// value can always be written out again.
std::string ValidUtf8(std::string text);

bool IsAsciiSpace(char c);

// The length in bytes of the space at `at` (ASCII blanks, no-break and the
// other Unicode spaces), 0 when there is none.
size_t SpaceLength(std::string_view text, size_t at);

// The kinds of string quotes: ASCII ones and the typographic ones word
// processors and chat front ends substitute (“ ” ‘ ’ ` ´).
enum class Quote { DOUBLE, SINGLE, CURLY_DOUBLE, CURLY_SINGLE, BACKTICK };
inline constexpr size_t QUOTE_KINDS = 5;

struct QuoteMark {
  Quote quote;
  size_t length;  // in bytes
};

// The quote that opens a string at `at`, if any.
std::optional<QuoteMark> OpeningQuoteAt(std::string_view text, size_t at);

// The length of a mark at `at` that closes a string opened by `quote`, 0 if
// none: the same mark, or its right-hand partner (“ by ”, ‘ by ’, ` by ´ or ').
size_t ClosingQuoteLength(std::string_view text, size_t at, Quote quote);

// Whether any quote mark, opening or closing, is at `at`.
bool IsQuoteMarkAt(std::string_view text, size_t at);

}  // namespace vantrel::json_repair
