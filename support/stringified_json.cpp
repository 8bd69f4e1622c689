#include "support/stringified_json.h"

#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include "support/errors.h"
#include "support/json_repair_text.h"

namespace vantrel {
namespace {

template <class Json>
class Reader {
 public:
  explicit Reader(std::string_view text)
      : at_(text.data()), begin_(text.data()), end_(at_ + text.size()) {}

  Json Document() {
    Json value = Value(0);
    SkipSpace();
    if (at_ != end_) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw Error("Invalid JSON at byte " + std::to_string(at_ - begin_) + ": " + what + ".");
  }

  void SkipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  void Expect(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0)
      Fail("an unknown word");
    at_ += word.size();
  }

  Json Value(int depth) {
    SkipSpace();
    if (at_ == end_) Fail("the text ends where a value belongs");
    switch (*at_) {
      case '{':
        return Object(depth + 1);
      case '[':
        return Array(depth + 1);
      case '"':
        return Json(String());
      case 't':
        Expect("true");
        return Json(true);
      case 'f':
        Expect("false");
        return Json(false);
      case 'n':
        Expect("null");
        return Json(nullptr);
      default:
        return Number();
    }
  }

  Json Object(int depth) {
    if (depth > STRINGIFIED_JSON_MAX_DEPTH) Fail("nested too deep");
    ++at_;
    // Collected with movable keys first: the ordered map's entries have const
    // keys, so growing it would copy every entry, values and all.
    std::vector<std::pair<std::string, Json>> members;
    SkipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      return Json::object();
    }
    while (true) {
      SkipSpace();
      if (at_ == end_ || *at_ != '"') Fail("a key belongs here");
      std::string key = String();
      SkipSpace();
      if (at_ == end_ || *at_ != ':') Fail("a colon belongs here");
      ++at_;
      members.emplace_back(std::move(key), Value(depth));
      SkipSpace();
      if (at_ == end_) Fail("the text ends inside an object");
      if (*at_ == '}') {
        ++at_;
        return Build(std::move(members));
      }
      if (*at_ != ',') Fail("a comma or a closing brace belongs here");
      ++at_;
    }
  }

  static Json Build(std::vector<std::pair<std::string, Json>> members) {
    Json object = Json::object();
    auto& entries = object.template get_ref<typename Json::object_t&>();
    if constexpr (std::is_same_v<Json, ordered_json>) {
      // Straight onto the ordered map's vector: no search for each key.
      auto& items = static_cast<typename Json::object_t::Container&>(entries);
      items.reserve(members.size());
      for (auto& [key, value] : members) items.emplace_back(std::move(key), std::move(value));
    } else {
      for (auto& [key, value] : members)
        entries.emplace_hint(entries.end(), std::move(key), std::move(value));
    }
    return object;
  }

  Json Array(int depth) {
    if (depth > STRINGIFIED_JSON_MAX_DEPTH) Fail("nested too deep");
    ++at_;
    Json array = Json::array();
    auto& items = array.template get_ref<typename Json::array_t&>();
    SkipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      return array;
    }
    while (true) {
      items.push_back(Value(depth));
      SkipSpace();
      if (at_ == end_) Fail("the text ends inside an array");
      if (*at_ == ']') {
        ++at_;
        return array;
      }
      if (*at_ != ',') Fail("a comma or a closing bracket belongs here");
      ++at_;
    }
  }

  // Integers as nlohmann reads them (non-negative ones unsigned), others and
  // integers beyond 64 bits as doubles.
  Json Number() {
    const char* start = at_;
    const bool negative = *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || *at_ < '0' || *at_ > '9') Fail("a value belongs here");
    bool integral = true;
    while (at_ != end_ && ((*at_ >= '0' && *at_ <= '9') || *at_ == '.' || *at_ == 'e' ||
                           *at_ == 'E' || *at_ == '+' || *at_ == '-')) {
      integral = integral && *at_ >= '0' && *at_ <= '9';
      ++at_;
    }
    if (integral && negative) {
      std::int64_t value = 0;
      if (auto [end, error] = std::from_chars(start, at_, value); error == std::errc())
        return Json(value);
    } else if (integral) {
      std::uint64_t value = 0;
      if (auto [end, error] = std::from_chars(start, at_, value); error == std::errc())
        return Json(value);
    }
    double value = 0;
    auto [end, error] = std::from_chars(start, at_, value);
    if (error != std::errc() || end != at_) Fail("a malformed number");
    return Json(value);
  }

  unsigned Hex4() {
    if (end_ - at_ < 4) Fail("the text ends inside an escape");
    unsigned value = 0;
    auto [end, error] = std::from_chars(at_, at_ + 4, value, 16);
    if (error != std::errc() || end != at_ + 4) Fail("a malformed \\u escape");
    at_ += 4;
    return value;
  }

  std::string String() {
    ++at_;
    std::string out;
    while (true) {
      // The run up to the next quote, escape or control character, in one piece.
      const char* run = at_;
      while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20)
        ++at_;
      out.append(run, at_);
      if (at_ == end_) Fail("the text ends inside a string");
      if (*at_ == '"') {
        ++at_;
        return out;
      }
      if (*at_ != '\\') Fail("a control character inside a string");
      if (++at_ == end_) Fail("the text ends inside an escape");
      const char escaped = *at_++;
      switch (escaped) {
        case '"':
        case '\\':
        case '/':
          out += escaped;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = Hex4();
          if (code >= 0xDC00 && code <= 0xDFFF) Fail("a lone low surrogate");
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') Fail("a lone high surrogate");
            at_ += 2;
            const unsigned low = Hex4();
            if (low < 0xDC00 || low > 0xDFFF) Fail("a lone high surrogate");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          json_repair::AppendUtf8(out, code);
          break;
        }
        default:
          Fail("an unknown escape");
      }
    }
  }

  const char* at_;
  const char* begin_;
  const char* end_;
};

}  // namespace

template <class Json>
Json ParseStringifiedJson(std::string_view text) {
  return Reader<Json>(text).Document();
}

template json ParseStringifiedJson<json>(std::string_view text);
template ordered_json ParseStringifiedJson<ordered_json>(std::string_view text);

}  // namespace vantrel
