#include "support/json_repair_reader.h"

#include <algorithm>
#include <cctype>

#include "support/json_depth.h"
#include "support/json_repair.h"

namespace vantrel::json_repair {
namespace {

bool EndsItem(char c) { return c == ',' || c == '}' || c == ']'; }

bool IsIdentifierChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Words that stand for a missing value in JavaScript and in number dumps.
bool IsNullWord(std::string_view word) {
  return word == "undefined" || word == "NaN" || word == "Infinity" || word == "-Infinity";
}

// A number cut off after its point, exponent or sign (`2.`, `2e`, `2e-`, `-`).
std::optional<ordered_json> TruncatedNumber(std::string_view word) {
  if (word.empty() || std::string_view(".eE+-").find(word.back()) == std::string_view::npos)
    return std::nullopt;
  return Scalar(std::string(word) + "0");
}

}  // namespace

std::optional<ordered_json> Scalar(std::string_view word) {
  if (word == "true" || word == "True") return true;
  if (word == "false" || word == "False") return false;
  if (word == "null" || word == "None") return nullptr;
  if (word.empty() || !(word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) return std::nullopt;
  ordered_json number = ordered_json::parse(word, nullptr, false);
  if (number.is_discarded() || !number.is_number()) return std::nullopt;
  return number;
}

ordered_json Reader::Value(int depth, Inside inside) {
  if (depth > MAX_JSON_DEPTH)
    throw JsonRepairError("The JSON in the answer nests deeper than " +
                          std::to_string(MAX_JSON_DEPTH) + " levels.");
  SkipBlanks();
  if (AtEnd()) {
    closed_ = false;
    return nullptr;
  }
  char c = text_[pos_];
  if (c == '{') return Object(depth, inside);
  if (c == '[') return Array(depth, inside);
  if (OpeningQuoteAt(text_, pos_)) return StringValue();
  return Bare(inside);
}

// `// ...`, or `# ...` as Python writes it; `#fff` stays a value.
bool Reader::IsLineComment(size_t at) const {
  if (text_.substr(at, 2) == "//") return true;
  return text_[at] == '#' && (at + 1 == text_.size() || IsAsciiSpace(text_[at + 1]));
}

// The position after the spaces and comments at `at`.
size_t Reader::BlanksEnd(size_t at) const {
  while (at < text_.size()) {
    if (size_t space = SpaceLength(text_, at)) {
      at += space;
    } else if (IsLineComment(at)) {
      size_t end = text_.find('\n', at);
      at = end == std::string_view::npos ? text_.size() : end + 1;
    } else if (text_.substr(at, 2) == "/*") {
      size_t end = text_.find("*/", at + 2);
      at = end == std::string_view::npos ? text_.size() : end + 2;
    } else {
      break;
    }
  }
  return at;
}

// Where the spaces and block comments that end at `at` start, going back
// no further than `limit`.
size_t Reader::BlanksStart(size_t at, size_t limit) const {
  while (at > limit) {
    if (IsAsciiSpace(text_[at - 1])) {
      --at;
      continue;
    }
    size_t open = at - limit >= 4 && text_.substr(at - 2, 2) == "*/" ? text_.rfind("/*", at - 4)
                                                                     : std::string_view::npos;
    if (open == std::string_view::npos || open < limit) break;
    at = open;
  }
  return at;
}

// `...` standing for more items, as in `[1, 2, ...]`: no item at all.
bool Reader::SkipEllipsis() {
  if (text_.substr(pos_, 3) != "...") return false;
  size_t after = BlanksEnd(pos_ + 3);
  if (after < text_.size() && !EndsItem(text_[after])) return false;
  pos_ += 3;
  return true;
}

ordered_json Reader::Object(int depth, Inside inside) {
  ++pos_;
  ordered_json object = ordered_json::object();
  while (true) {
    SkipBlanks();
    if (AtEnd()) {
      closed_ = false;
      return object;
    }
    char c = Peek();
    if (c == '}' || c == ']') {
      // A ']' here is a slip for '}'.
      closed_ = closed_ && c == '}';
      ++pos_;
      return object;
    }
    if (c == ',') {
      ++pos_;
      continue;
    }
    if (SkipEllipsis()) continue;
    // An array's next object where a key should be: this one lacks its '}'.
    if (c == '{' && inside == Inside::ARRAY) return object;
    if (c == '[')
      ArrayContinued(object, depth);
    else
      Member(object, depth);
  }
}

// An array where a key should be continues the array of the member before
// it, whose `]` came too early (`{"a": [1], [2]}`). Without such a member,
// its `[` is a stray character.
void Reader::ArrayContinued(ordered_json& object, int depth) {
  if (object.empty() || !std::prev(object.end()).value().is_array()) {
    ++pos_;
    return;
  }
  ordered_json& last = std::prev(object.end()).value();
  for (ordered_json& item : Array(depth + 1, Inside::OBJECT)) last.push_back(std::move(item));
}

// One `key: value` of an object; a key without a value gets null.
void Reader::Member(ordered_json& object, int depth) {
  bool quoted = OpeningQuoteAt(text_, pos_).has_value();
  std::string key = quoted ? QuotedText() : BareKey();
  if (key.empty() && !quoted) {
    ++pos_;  // a stray character that can start neither key nor value
    return;
  }
  SkipBlanks();
  ordered_json value = nullptr;
  if (Peek() == ':' || Peek() == '=') {
    ++pos_;
    SkipBlanks();
    if (!AtEnd() && !EndsItem(Peek())) value = Value(depth + 1, Inside::OBJECT);
  } else if (std::optional<ordered_json> found = ValueWithoutColon(depth)) {
    value = std::move(*found);
  }
  object[key] = std::move(value);
}

// The value after a key whose colon is missing (`{"a" "b"}`, `{"a" 2}`), or
// nothing when what follows is the next key.
std::optional<ordered_json> Reader::ValueWithoutColon(int depth) {
  if (AtEnd() || EndsItem(Peek())) return std::nullopt;
  size_t start = pos_;
  bool was_closed = closed_;
  std::optional<ordered_json> value;
  if (OpeningQuoteAt(text_, pos_)) {
    value = StringValue();
  } else if (Peek() == '{' || Peek() == '[') {
    value = Value(depth + 1, Inside::OBJECT);
  } else {
    size_t end = WordEnd(pos_, Inside::OBJECT);
    value = Scalar(text_.substr(pos_, end - pos_));
    pos_ = end;
  }
  size_t after = BlanksEnd(pos_);
  bool is_key = after < text_.size() && (text_[after] == ':' || text_[after] == '=');
  if (value && !is_key) return value;
  pos_ = start;
  closed_ = was_closed;
  return std::nullopt;
}

ordered_json Reader::Array(int depth, Inside inside) {
  ++pos_;
  ordered_json array = ordered_json::array();
  while (true) {
    SkipBlanks();
    char c = Peek();
    if (AtEnd()) {
      closed_ = false;
      return array;
    }
    if (c == ']') {
      ++pos_;
      return array;
    }
    if (c == '}') {
      closed_ = false;
      if (inside == Inside::NOTHING) {
        ++pos_;  // a stray '}': no object encloses the array
        continue;
      }
      // A slip for ']' when the object's next member follows
      // (`{"a": [1}, "b": 2}`), else left for the enclosing object, whose
      // closing it probably is.
      if (inside == Inside::OBJECT && AtNextMember(pos_ + 1)) ++pos_;
      return array;
    }
    if (c == ',') {
      ++pos_;
      continue;
    }
    if (SkipEllipsis()) continue;
    if (inside == Inside::OBJECT && AtMemberKey(pos_)) return array;
    array.push_back(Value(depth + 1, Inside::ARRAY));
  }
}

// Whether a quoted key and its colon are at `at`, as when an array inside
// an object lacks its `]` (`{"a": [1, 2, "b": 3}`).
bool Reader::AtMemberKey(size_t at) const {
  std::optional<QuoteMark> quote = OpeningQuoteAt(text_, at);
  if (!quote) return false;
  size_t after = BlanksEnd(ScanString(at + quote->length, *quote).resume);
  return after < text_.size() && text_[after] == ':';
}

// Whether a comma and a member key follow `at`.
bool Reader::AtNextMember(size_t at) const {
  size_t comma = BlanksEnd(at);
  return comma < text_.size() && text_[comma] == ',' && AtMemberKey(BlanksEnd(comma + 1));
}

// A quoted text, joined to the quoted texts that follow it with `+`.
std::string Reader::StringValue() {
  std::string text = QuotedText();
  while (true) {
    size_t plus = BlanksEnd(pos_);
    if (plus >= text_.size() || text_[plus] != '+') return text;
    size_t next = BlanksEnd(plus + 1);
    if (!OpeningQuoteAt(text_, next)) return text;
    pos_ = next;
    text += QuotedText();
  }
}

std::string Reader::QuotedText() {
  QuoteMark quote = *OpeningQuoteAt(text_, pos_);
  size_t start = pos_ + quote.length;
  StringEnd end = ScanString(start, quote);
  if (end.cut_off) closed_ = false;
  std::string text = Decoded(start, end.text_end);
  pos_ = end.resume;
  return text;
}

// A quote closes the string when what follows it says so (see the header).
// A string that never closes that way closes at its first inner quote.
Reader::StringEnd Reader::ScanString(size_t start, QuoteMark quote) const {
  size_t& unclosed_from = unclosed_from_[static_cast<size_t>(quote.quote)];
  bool known_unclosed = !in_wrapper_ && start >= unclosed_from;
  std::optional<size_t> first_inner;
  size_t first_inner_length = 0;
  size_t at = start;
  while (at < text_.size()) {
    if (text_[at] == '\\') {
      at += 2;
      continue;
    }
    size_t close = ClosingQuoteLength(text_, at, quote.quote);
    if (close == 0) {
      ++at;
      continue;
    }
    if (!known_unclosed) {
      if (ClosesString(at + close)) return {at, at + close, false};
      if (std::optional<StringEnd> end = EndBeforeNextString(start, at, quote)) return *end;
    }
    if (!first_inner) {
      first_inner = at;
      first_inner_length = close;
    }
    if (known_unclosed) break;
    at += close;
  }
  if (!in_wrapper_) unclosed_from = std::min(unclosed_from, start);
  if (first_inner) return {*first_inner, *first_inner + first_inner_length, true};
  return UnclosedStringEnd(start, text_.size());
}

// A quote that does not close the string, after a `,` or a `+`, opens the
// next string when that string closes (`"a, "b"]`, `"a+"b"`): this
// string's closing quote is missing before the separator.
std::optional<Reader::StringEnd> Reader::EndBeforeNextString(size_t start, size_t quote_at,
                                                             QuoteMark quote) const {
  size_t before = BlanksStart(quote_at, start);
  if (before == start || (text_[before - 1] != ',' && text_[before - 1] != '+') ||
      !NextStringCloses(quote_at, quote))
    return std::nullopt;
  size_t separator = before - 1;
  size_t limit = BlanksStart(separator, start);
  StringEnd end = UnclosedStringEnd(start, limit);
  if (end.resume == limit) end.resume = separator;
  return end;
}

// The end of a string whose closing quote is missing before `limit` (the
// end of the text or the next string): a line break that the answer's
// structure follows (`["abc\n]`), or else `limit`. Closing
// brackets it swallowed at its end are left to their containers
// (`{"url": "https://x/}`), and a `+` there is a join cut off.
Reader::StringEnd Reader::UnclosedStringEnd(size_t start, size_t limit) const {
  size_t end = limit;
  for (size_t line_break = text_.find_first_of("\r\n", start); line_break < limit;
       line_break = text_.find_first_of("\r\n", line_break + 1)) {
    size_t next = BlanksEnd(line_break);
    if (next >= text_.size() ||
        std::string_view("{}[]").find(text_[next]) != std::string_view::npos ||
        IsQuoteMarkAt(text_, next)) {
      end = line_break;
      break;
    }
  }
  bool cut_off = end == text_.size();
  if (end == limit && !cut_off) return {end, end, false};
  size_t text_end = end;
  auto back_over = [&](std::string_view chars) {
    while (text_end > start && chars.find(text_[text_end - 1]) != std::string_view::npos)
      --text_end;
  };
  back_over(" \t");
  bool mended = text_end > start && (text_[text_end - 1] == '}' || text_[text_end - 1] == ']');
  if (mended) back_over(" \t}]");
  if (text_end > start && text_[text_end - 1] == '+') {
    mended = true;
    --text_end;
    back_over(" \t");
  }
  if (!mended) return {end, end, cut_off};
  size_t resume = text_end;
  while (resume < end && (IsAsciiSpace(text_[resume]) || text_[resume] == '+')) ++resume;
  return {text_end, resume, cut_off};
}

bool Reader::ClosesString(size_t after) const {
  for (size_t i = after; i < text_.size(); ++i) {
    char c = text_[i];
    if (c == '\n' || c == '\r' || IsLineComment(i)) return true;
    if (IsAsciiSpace(c)) continue;
    if (text_.substr(i, 2) == "/*") {
      i = BlanksEnd(i) - 1;
      continue;
    }
    if (c == '+') return OpeningQuoteAt(text_, BlanksEnd(i + 1)).has_value();
    if (c == ')' && in_wrapper_) return true;
    return c == ',' || c == ':' || c == '}' || c == ']' || IsQuoteMarkAt(text_, i);
  }
  return true;
}

// Whether the string opened by the quote at `quote_at` closes by the rule
// of the header.
bool Reader::NextStringCloses(size_t quote_at, QuoteMark quote) const {
  for (size_t at = quote_at + 1; at < text_.size(); ++at) {
    if (text_[at] == '\\') {
      ++at;
    } else if (size_t close = ClosingQuoteLength(text_, at, quote.quote)) {
      return ClosesString(at + close);
    }
  }
  return false;
}

// The text of [start, end) with its escapes decoded, as valid UTF-8.
std::string Reader::Decoded(size_t start, size_t end) {
  std::string text;
  pos_ = start;
  while (pos_ < end) {
    if (text_[pos_] == '\\' && pos_ + 1 < end) {
      Escape(text, end);
    } else {
      text += text_[pos_++];
    }
  }
  return ValidUtf8(std::move(text));
}

void Reader::Escape(std::string& text, size_t end) {
  char c = text_[pos_ + 1];
  pos_ += 2;
  switch (c) {
    case 'n':
      text += '\n';
      return;
    case 't':
      text += '\t';
      return;
    case 'r':
      text += '\r';
      return;
    case 'b':
      text += '\b';
      return;
    case 'f':
      text += '\f';
      return;
    case 'u':
      break;
    default:
      text += c;
      return;  // \" \' \\ \/ and unknown escapes keep the character
  }
  std::optional<unsigned> code = Hex4(pos_);
  if (!code) {
    // `\u20` cut off by the end of the answer says nothing; else keep the u.
    size_t digits = pos_;
    while (digits < end && std::isxdigit(static_cast<unsigned char>(text_[digits]))) ++digits;
    if (digits == text_.size())
      pos_ = digits;
    else
      text += 'u';
    return;
  }
  pos_ += 4;
  if (*code >= 0xD800 && *code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
    std::optional<unsigned> low = Hex4(pos_ + 2);
    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
      pos_ += 6;
      AppendUtf8(text, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
      return;
    }
  }
  AppendUtf8(text, *code >= 0xD800 && *code <= 0xDFFF ? 0xFFFD : *code);
}

std::optional<unsigned> Reader::Hex4(size_t at) const {
  if (at + 4 > text_.size()) return std::nullopt;
  unsigned value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    char h = text_[i];
    int digit = h >= '0' && h <= '9'   ? h - '0'
                : h >= 'a' && h <= 'f' ? h - 'a' + 10
                : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                       : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// An unquoted key; a quote right before its colon is a closing one whose
// opening quote is missing (`{a": 1}`).
std::string Reader::BareKey() {
  size_t start = pos_;
  while (!AtEnd()) {
    char c = text_[pos_];
    if (SpaceLength(text_, pos_) || c == ':' || c == '=' || c == ',' || c == '{' || c == '}' ||
        c == '[' || c == ']' || IsQuoteMarkAt(text_, pos_))
      break;
    ++pos_;
  }
  std::string key = ValidUtf8(std::string(text_.substr(start, pos_ - start)));
  if (!key.empty() && Peek() == '"' && text_.substr(pos_ + 1, 1) == ":") ++pos_;
  return key;
}

// The end of the first word of an unquoted value: a literal or a number
// ends at a space, a separator, a bracket or a comment.
size_t Reader::WordEnd(size_t start, Inside inside) const {
  size_t end = start;
  while (end < text_.size()) {
    char c = text_[end];
    if (SpaceLength(text_, end) || c == '{' || c == '[' || text_.substr(end, 2) == "/*" ||
        (inside != Inside::NOTHING && EndsItem(c)))
      break;
    ++end;
  }
  return end;
}

// An unquoted value: a literal, a number (mended when cut off) or a wrapped
// one (`ObjectId("x")`) when its first word is one, else a text that runs
// to the next separator or the end of the line. A quote at the end of the
// text is a closing one whose opening quote is missing.
ordered_json Reader::Bare(Inside inside) {
  size_t start = pos_;
  size_t word_end = WordEnd(start, inside);
  std::string_view word = text_.substr(start, word_end - start);
  if (word.size() > 1 && word.back() == '"') word.remove_suffix(1);
  std::optional<ordered_json> scalar = Scalar(word);
  if (!scalar && IsNullWord(word)) scalar = nullptr;
  if (!scalar) scalar = TruncatedNumber(word);
  if (!scalar) scalar = Wrapped(word_end);
  if (scalar) {
    if (pos_ == start) pos_ = word_end;
    return *scalar;
  }
  auto ends_value = [&](char c) {
    return c == '\n' || c == '\r' || (inside != Inside::NOTHING && EndsItem(c));
  };
  while (!AtEnd() && !ends_value(text_[pos_])) ++pos_;
  std::string_view text = text_.substr(start, pos_ - start);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  if (text.size() > 1 && text.back() == '"' && text.find('"') == text.size() - 1)
    text.remove_suffix(1);
  return ValidUtf8(std::string(text));
}

// The string or number inside a type wrapper such as Mongo shells print
// (`ObjectId("x")`, `NumberLong(2)`, `ISODate("...")`): a capitalised name,
// unlike a formula's function (`f(2)`). Moves past the wrapper when there
// is one.
std::optional<ordered_json> Reader::Wrapped(size_t word_end) {
  if (Peek() < 'A' || Peek() > 'Z') return std::nullopt;
  size_t open = pos_;
  while (open < word_end && IsIdentifierChar(text_[open])) ++open;
  if (open >= text_.size() || text_[open] != '(') return std::nullopt;
  size_t start = pos_;
  bool was_closed = closed_;
  pos_ = BlanksEnd(open + 1);
  std::optional<ordered_json> inner;
  if (OpeningQuoteAt(text_, pos_)) {
    in_wrapper_ = true;
    inner = QuotedText();
    in_wrapper_ = false;
  } else {
    size_t end = pos_;
    while (end < text_.size() && text_[end] != ')' && !SpaceLength(text_, end)) ++end;
    inner = Scalar(text_.substr(pos_, end - pos_));
    pos_ = end;
  }
  SkipBlanks();
  if (inner && Peek() == ')') {
    ++pos_;
    return inner;
  }
  pos_ = start;
  closed_ = was_closed;
  return std::nullopt;
}

}  // namespace vantrel::json_repair
