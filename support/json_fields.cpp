/*
 * Provides strict readers, which throw JsonFieldError with a JsonPath and the found type's name,
 * and lenient helpers. The lenient helpers go through Find, which treats a missing key, a null
 * value and a non-object alike and so lead to the fallback. Numbers held in text go through
 * ParsedNumber, which trims according to NumberLeniency and then reads with std::from_chars, which
 * itself accepts neither leading blanks nor a plus sign.
 */
#include "support/json_fields.h"

#include <charconv>

#include "support/print.h"

namespace vantrel {
namespace {

constexpr std::string_view BLANKS = " \t\n\r\f\v";

// The name of a value's type in messages.
std::string TypeName(const ordered_json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "a boolean";
  if (value.is_number()) return "a number";
  if (value.is_string()) return "a text";
  if (value.is_array()) return "a list";
  return "an object";
}

[[noreturn]] void Expected(const ordered_json& value, const std::string& what,
                           const JsonPath& path) {
  throw JsonFieldError(path, "expected " + what + ", not " + TypeName(value));
}

// An explicit null counts as missing, so lenient readers give their fallback for it just as for an
// absent key.
const ordered_json* Find(const ordered_json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Rule80() { return std::string(80, '='); }

template <typename Number>
std::optional<Number> ParsedNumber(std::string_view text, NumberLeniency leniency) {
  if (leniency != NumberLeniency::kWhole) {
    const auto first = text.find_first_not_of(BLANKS);
    // Text made only of blanks becomes empty, which from_chars rejects.
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
  }
  if (leniency == NumberLeniency::kTrimmed)
    text = text.substr(0, text.find_last_not_of(BLANKS) + 1);
  Number value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // An int64 beyond range reports result_out_of_range and gives nothing. If stop equals the start,
  // no character was read.
  if (error != std::errc() || stop == text.data()) return std::nullopt;
  if (leniency != NumberLeniency::kLeading && stop != end) return std::nullopt;
  return value;
}

}  // namespace

JsonPath JsonPath::Key(std::string_view key) const {
  // A top-level key gets no leading dot: JsonPath("a").Key("b").Index(2) reads "a.b[2]", and
  // JsonPath().Key("x") reads "x".
  return JsonPath(text_.empty() ? std::string(key) : text_ + "." + std::string(key));
}

JsonPath JsonPath::Index(std::size_t index) const {
  return JsonPath(text_ + "[" + std::to_string(index) + "]");
}

JsonFieldError::JsonFieldError(const JsonPath& path, const std::string& problem)
    : Error((path.Text().empty() ? std::string("the document") : path.Text()) + ": " + problem) {}

void FromJson(const ordered_json& value, std::string& out, const JsonPath& path) {
  if (!value.is_string()) Expected(value, "a text", path);
  out = value.get<std::string>();
}

void FromJson(const ordered_json& value, bool& out, const JsonPath& path) {
  if (!value.is_boolean()) Expected(value, "a boolean", path);
  out = value.get<bool>();
}

void FromJson(const ordered_json& value, std::int64_t& out, const JsonPath& path) {
  // A number with a fraction part, even 2.0, is not integer-typed and is refused.
  if (!value.is_number_integer()) Expected(value, "a whole number", path);
  out = value.get<std::int64_t>();
}

// No check is made: any value, null included, is accepted as it is.
void FromJson(const ordered_json& value, ordered_json& out, const JsonPath&) { out = value; }

const ordered_json& ObjectAt(const ordered_json& value, const JsonPath& path) {
  if (!value.is_object()) Expected(value, "an object", path);
  return value;
}

const ordered_json& ArrayAt(const ordered_json& value, const JsonPath& path) {
  if (!value.is_array()) Expected(value, "a list", path);
  return value;
}

const ordered_json& NumberAt(const ordered_json& value, const JsonPath& path) {
  if (!value.is_number()) Expected(value, "a number", path);
  return value;
}

std::optional<double> NumberInText(std::string_view text, NumberLeniency leniency) {
  return ParsedNumber<double>(text, leniency);
}

std::optional<std::int64_t> WholeNumberInText(std::string_view text, NumberLeniency leniency) {
  return ParsedNumber<std::int64_t>(text, leniency);
}

std::optional<double> NumberOf(const ordered_json& value, NumberLeniency leniency) {
  // JSON numbers are returned whatever the leniency; only texts are trimmed or cut.
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return NumberInText(value.get_ref<const std::string&>(), leniency);
  return std::nullopt;
}

std::optional<std::int64_t> WholeNumberOf(const ordered_json& value, NumberLeniency leniency) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) return WholeNumberInText(value.get_ref<const std::string&>(), leniency);
  return std::nullopt;
}

// Returns a reference to a static null for a missing key or non-object, so callers can chain
// lookups without checks or copies.
const ordered_json& Member(const ordered_json& object, std::string_view key) {
  static const ordered_json NONE;
  if (!object.is_object()) return NONE;
  const auto found = object.find(key);
  return found == object.end() ? NONE : *found;
}

std::string ValueText(const ordered_json& value) {
  if (value.is_string()) return value.get<std::string>();
  // The dump is compact, not ASCII-escaped, and invalid UTF-8 is replaced instead of throwing.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string TextOrEmpty(const ordered_json& value) {
  return value.is_null() ? "" : ValueText(value);
}

std::string FieldText(const ordered_json& object, std::string_view key,
                      const std::string& fallback) {
  const ordered_json* value = Find(object, key);
  return value ? ValueText(*value) : fallback;
}

std::string JoinedField(const ordered_json& object, std::string_view key,
                        const std::string& fallback) {
  const ordered_json* value = Find(object, key);
  if (!value) return fallback;
  // A single non-list value stands for itself. List items go through ValueText, so ["a", 2, null]
  // joins as "a, 2, null".
  if (!value->is_array()) return ValueText(*value);
  std::string joined;
  for (const auto& item : *value) {
    if (!joined.empty()) joined += ", ";
    joined += ValueText(item);
  }
  return joined;
}

std::optional<std::string> NonEmptyText(const ordered_json& object, std::string_view key) {
  const ordered_json* value = Find(object, key);
  // An empty text counts as missing, like a non-text value.
  if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
    return std::nullopt;
  return value->get<std::string>();
}

double NumberField(const ordered_json& object, std::string_view key, double fallback) {
  const ordered_json* value = Find(object, key);
  // A text holding a number is not read here and yields the fallback.
  return value && value->is_number() ? value->get<double>() : fallback;
}

ordered_json ValueOr(const ordered_json& object, std::string_view key, ordered_json fallback) {
  const ordered_json* value = Find(object, key);
  return value ? *value : fallback;
}

std::string FirstChars(const std::string& text, std::size_t max_chars) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A byte that does not continue a UTF-8 sequence starts a character.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count++ == max_chars) {
      return text.substr(0, at);
    }
  }
  return text;
}

void PrintHeading(const std::string& title, Log* log, const std::string& agent) {
  // The leading newline puts a blank line above the heading's first rule.
  Print("\n" + Rule80(), log, agent);
  Print(title, log, agent);
  Print(Rule80(), log, agent);
}

}  // namespace vantrel
