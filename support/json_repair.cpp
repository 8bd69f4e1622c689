#include "support/json_repair.h"

#include <optional>
#include <string>

namespace vantrel {
namespace {

constexpr size_t MAX_CANDIDATES = 64;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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

// Keeps valid UTF-8 as it is and replaces each invalid byte by U+FFFD, so
// the value can always be written out again.
std::string ValidUtf8(std::string text) {
  std::string out;
  size_t i = 0;
  bool changed = false;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = byte < 0x80           ? 1
                    : (byte >> 5) == 0x6  ? 2
                    : (byte >> 4) == 0xE  ? 3
                    : (byte >> 3) == 0x1E ? 4
                                          : 0;
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
    if (valid && length > 1) {
      unsigned code = byte & (0x7F >> length);
      for (size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      static constexpr unsigned MIN[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = code >= MIN[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    }
    if (valid) {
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

// A literal or a number written as JSON or Python writes it.
std::optional<ordered_json> Scalar(std::string_view word) {
  if (word == "true" || word == "True") return true;
  if (word == "false" || word == "False") return false;
  if (word == "null" || word == "None") return nullptr;
  if (word.empty() || !(word[0] == '-' || (word[0] >= '0' && word[0] <= '9'))) return std::nullopt;
  ordered_json number = ordered_json::parse(word, nullptr, false);
  if (number.is_discarded() || !number.is_number()) return std::nullopt;
  return number;
}

// A recursive-descent reader that accepts the faults listed in the header.
// `closed()` tells whether every bracket and quote it met was closed.
class LenientReader {
 public:
  LenientReader(std::string_view text, size_t start) : text_(text), pos_(start) {}

  ordered_json Value(int depth, bool in_container) {
    if (depth > MAX_JSON_REPAIR_DEPTH)
      throw JsonRepairError("The JSON in the answer nests deeper than " +
                            std::to_string(MAX_JSON_REPAIR_DEPTH) + " levels.");
    SkipBlanks();
    if (AtEnd()) {
      closed_ = false;
      return nullptr;
    }
    char c = text_[pos_];
    if (c == '{') return Object(depth);
    if (c == '[') return Array(depth);
    if (c == '"' || c == '\'') return String(c);
    return Bare(in_container);
  }

  bool closed() const { return closed_; }
  size_t position() const { return pos_; }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // `// ...`, or `# ...` as Python writes it; `#fff` stays a value.
  bool IsLineComment() const {
    if (text_.substr(pos_, 2) == "//") return true;
    return text_[pos_] == '#' && (pos_ + 1 == text_.size() || IsSpace(text_[pos_ + 1]));
  }

  void SkipBlanks() {
    while (!AtEnd()) {
      char c = text_[pos_];
      if (IsSpace(c)) {
        ++pos_;
      } else if (IsLineComment()) {
        size_t end = text_.find('\n', pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
      } else if (text_.substr(pos_, 2) == "/*") {
        size_t end = text_.find("*/", pos_ + 2);
        pos_ = end == std::string_view::npos ? text_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  ordered_json Object(int depth) {
    ++pos_;
    ordered_json object = ordered_json::object();
    while (true) {
      SkipBlanks();
      char c = Peek();
      if (AtEnd()) {
        closed_ = false;
        return object;
      }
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
      std::string key = c == '"' || c == '\'' ? String(c).get<std::string>() : BareKey();
      if (key.empty() && c != '"' && c != '\'') {
        ++pos_;  // a stray character that can start neither key nor value
        continue;
      }
      SkipBlanks();
      ordered_json value = nullptr;
      if (Peek() == ':' || Peek() == '=') {
        ++pos_;
        SkipBlanks();
        if (!AtEnd() && Peek() != ',' && Peek() != '}' && Peek() != ']')
          value = Value(depth + 1, true);
      }
      object[key] = std::move(value);
    }
  }

  ordered_json Array(int depth) {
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
        // Left for the enclosing object, whose closing it probably is.
        closed_ = false;
        return array;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      array.push_back(Value(depth + 1, true));
    }
  }

  // A quote closes the string when what follows it says so (see the header);
  // a string that never closes that way closes at its first inner quote.
  ordered_json String(char quote) {
    ++pos_;
    std::string text;
    std::optional<std::pair<size_t, size_t>> first_inner;  // (position, text length)
    while (true) {
      if (AtEnd()) {
        if (first_inner) {
          pos_ = first_inner->first + 1;
          text.resize(first_inner->second);
        }
        closed_ = false;
        return ValidUtf8(std::move(text));
      }
      char c = text_[pos_];
      if (c == '\\' && pos_ + 1 < text_.size()) {
        Escape(text);
        continue;
      }
      if (c == quote) {
        if (ClosesString(pos_ + 1)) {
          ++pos_;
          return ValidUtf8(std::move(text));
        }
        if (!first_inner) first_inner = {pos_, text.size()};
      }
      text += c;
      ++pos_;
    }
  }

  bool ClosesString(size_t after) const {
    for (size_t i = after; i < text_.size(); ++i) {
      char c = text_[i];
      if (c == '\n' || c == '\r') return true;
      if (IsSpace(c)) continue;
      return c == ',' || c == ':' || c == '}' || c == ']' || c == '"' || c == '\'';
    }
    return true;
  }

  void Escape(std::string& text) {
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
    auto hex = [&](size_t at) -> std::optional<unsigned> {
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
    };
    std::optional<unsigned> code = hex(pos_);
    if (!code) {
      text += 'u';
      return;
    }
    pos_ += 4;
    if (*code >= 0xD800 && *code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      std::optional<unsigned> low = hex(pos_ + 2);
      if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
        pos_ += 6;
        AppendUtf8(text, 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00));
        return;
      }
    }
    AppendUtf8(text, *code >= 0xD800 && *code <= 0xDFFF ? 0xFFFD : *code);
  }

  std::string BareKey() {
    size_t start = pos_;
    while (!AtEnd()) {
      char c = text_[pos_];
      if (IsSpace(c) || c == ':' || c == '=' || c == ',' || c == '{' || c == '}' || c == '[' ||
          c == ']' || c == '"' || c == '\'')
        break;
      ++pos_;
    }
    return ValidUtf8(std::string(text_.substr(start, pos_ - start)));
  }

  // An unquoted value: a literal or a number when its first word is one,
  // else a text that runs to the next separator or the end of the line.
  ordered_json Bare(bool in_container) {
    auto ends_value = [&](char c) {
      return c == '\n' || c == '\r' || (in_container && (c == ',' || c == '}' || c == ']'));
    };
    size_t start = pos_;
    size_t word_end = start;
    while (word_end < text_.size() && !IsSpace(text_[word_end]) && !ends_value(text_[word_end]))
      ++word_end;
    if (std::optional<ordered_json> scalar = Scalar(text_.substr(start, word_end - start))) {
      pos_ = word_end;
      return *scalar;
    }
    while (!AtEnd() && !ends_value(text_[pos_])) ++pos_;
    std::string_view text = text_.substr(start, pos_ - start);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return ValidUtf8(std::string(text));
  }

  std::string_view text_;
  size_t pos_;
  bool closed_ = true;
};

struct Found {
  ordered_json value;
  bool closed;
  size_t length;
};

// The JSON value of `text` chosen as the header says, or nothing when the
// text has no `{` or `[`.
std::optional<Found> FindValue(std::string_view text) {
  std::optional<Found> best;
  std::optional<Found> first;
  size_t covered_until = 0;
  size_t tried = 0;
  for (size_t at = text.find_first_of("{["); at != std::string_view::npos && tried < MAX_CANDIDATES;
       at = text.find_first_of("{[", at + 1)) {
    if (at < covered_until) continue;
    ++tried;
    LenientReader reader(text, at);
    Found found{reader.Value(0, false), reader.closed(), reader.position() - at};
    // Brackets inside a value are part of it, closed or cut off (an answer
    // that hit the model's token limit): only top-level values compete.
    covered_until = reader.position();
    if (!first) first = found;
    if (found.closed && (!best || found.length > best->length)) best = std::move(found);
  }
  if (best) return best;
  return first;
}

// The contents of the ``` fences of the text, in order; an unclosed fence runs to the end.
std::vector<std::string_view> FencedBlocks(std::string_view text) {
  std::vector<std::string_view> blocks;
  size_t at = text.find("```");
  while (at != std::string_view::npos) {
    size_t line_end = text.find('\n', at + 3);
    if (line_end == std::string_view::npos) break;
    size_t close = text.find("```", line_end + 1);
    blocks.push_back(text.substr(
        line_end + 1, (close == std::string_view::npos ? text.size() : close) - line_end - 1));
    if (close == std::string_view::npos) break;
    at = text.find("```", close + 3);
  }
  return blocks;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<ordered_json> ScalarText(std::string_view text) {
  text = Trimmed(text);
  if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0]) {
    LenientReader reader(text, 0);
    return reader.Value(0, false);
  }
  return Scalar(text);
}

}  // namespace

ordered_json RepairJson(std::string_view text) {
  std::vector<std::string_view> blocks = FencedBlocks(text);
  for (std::string_view block : blocks) {
    if (std::optional<Found> found = FindValue(block)) return std::move(found->value);
  }
  if (std::optional<Found> found = FindValue(text)) return std::move(found->value);
  for (std::string_view block : blocks) {
    if (std::optional<ordered_json> scalar = ScalarText(block)) return *scalar;
  }
  if (std::optional<ordered_json> scalar = ScalarText(text)) return *scalar;
  return "";
}

}  // namespace vantrel
