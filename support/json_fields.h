// The one reader of JSON fields. Strictly, for the program's own files:
// FromJson raises JsonFieldError naming the JSON path of a missing or
// wrong-typed value. Leniently, for AI answers, which may lack keys or carry
// values of another type than the format asks for and must never stop a
// phase for one such value: the *Field helpers give a fallback. Also "a
// number or a text holding one", and the section framing of the phase logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/errors.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

// Where a value lies inside a document, for messages:
// "issues_reviewed.json.passed_issues[2].issue.bug_title".
class JsonPath {
 public:
  JsonPath() = default;  // the document itself, unnamed
  explicit JsonPath(std::string root) : text_(std::move(root)) {}
  JsonPath Key(std::string_view key) const;
  JsonPath Index(std::size_t index) const;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// A missing or wrong-typed value of a strictly read document:
// "<path>: missing" or "<path>: expected a text, not a number".
class JsonFieldError : public Error {
 public:
  JsonFieldError(const JsonPath& path, const std::string& problem);
};

// The strict readers: out receives value, or JsonFieldError names path.
void FromJson(const ordered_json& value, std::string& out, const JsonPath& path);
void FromJson(const ordered_json& value, bool& out, const JsonPath& path);
void FromJson(const ordered_json& value, std::int64_t& out, const JsonPath& path);
void FromJson(const ordered_json& value, ordered_json& out, const JsonPath& path);

// The object, list or number at path, or JsonFieldError.
const ordered_json& ObjectAt(const ordered_json& value, const JsonPath& path);
const ordered_json& ArrayAt(const ordered_json& value, const JsonPath& path);
const ordered_json& NumberAt(const ordered_json& value, const JsonPath& path);

template <typename T>
void FromJson(const ordered_json& value, std::vector<T>& out, const JsonPath& path);

// Null reads as nothing.
template <typename T>
void FromJson(const ordered_json& value, std::optional<T>& out, const JsonPath& path) {
  if (value.is_null()) {
    out.reset();
    return;
  }
  FromJson(value, out.emplace(), path);
}

template <typename T>
void FromJson(const ordered_json& value, std::vector<T>& out, const JsonPath& path) {
  ArrayAt(value, path);
  out.clear();
  for (std::size_t i = 0; i < value.size(); ++i)
    FromJson(value[i], out.emplace_back(), path.Index(i));
}

// Key of object into out; a missing key raises unless out is optional
// (then it reads as nothing). object must be an object (see ObjectAt).
template <typename T>
void ReadField(const ordered_json& object, std::string_view key, T& out, const JsonPath& path) {
  const auto found = object.find(key);
  if (found == object.end()) throw JsonFieldError(path.Key(key), "missing");
  FromJson(*found, out, path.Key(key));
}
template <typename T>
void ReadField(const ordered_json& object, std::string_view key, std::optional<T>& out,
               const JsonPath& path) {
  const auto found = object.find(key);
  if (found == object.end()) {
    out.reset();
    return;
  }
  FromJson(*found, out, path.Key(key));
}

// Records as a JSON list, each by its ToJson.
template <typename Record>
ordered_json ToJson(const std::vector<Record>& records) {
  ordered_json list = ordered_json::array();
  for (const auto& record : records) list.push_back(ToJson(record));
  return list;
}

// How much of a text "a number or a text holding one" may be other than the
// number. Each reader keeps the leniency its values have always had.
enum class NumberLeniency {
  kWhole,    // the whole text is the number: "8", not " 8" nor "8/10"
  kTrimmed,  // blanks may surround it: " 8 "
  kLeading,  // a number at its start is enough: "8/10", " 8 points"
};

// The number a text holds (finite or not, as written), or nothing.
std::optional<double> NumberInText(std::string_view text, NumberLeniency leniency);

// The whole number a text holds (decimal digits, no fraction), or nothing;
// nothing too when it lies beyond std::int64_t.
std::optional<std::int64_t> WholeNumberInText(std::string_view text, NumberLeniency leniency);

// A number as it is, a text as NumberInText reads it; nothing for other values.
std::optional<double> NumberOf(const ordered_json& value, NumberLeniency leniency);

// A whole number as it is, a text as WholeNumberInText reads it; nothing for
// other values (a number with a fraction too).
std::optional<std::int64_t> WholeNumberOf(const ordered_json& value, NumberLeniency leniency);

// The value of key; null when it is missing or object is no object.
const ordered_json& Member(const ordered_json& object, std::string_view key);

// A value as display text: texts as they are, other values as JSON.
std::string ValueText(const ordered_json& value);

// ValueText, with null as the empty text.
std::string TextOrEmpty(const ordered_json& value);

// The value of key as display text (texts as they are, other values as
// JSON), or fallback when the key is missing or null.
std::string FieldText(const ordered_json& object, std::string_view key,
                      const std::string& fallback);

// A list of texts joined by ", " (a single text stands for itself); fallback
// when the key is missing or null.
std::string JoinedField(const ordered_json& object, std::string_view key,
                        const std::string& fallback);

// The text value of key when it is a non-empty text.
std::optional<std::string> NonEmptyText(const ordered_json& object, std::string_view key);

// The numeric value of key, or fallback when it is missing or not a number.
double NumberField(const ordered_json& object, std::string_view key, double fallback = 0);

// The value of key, or fallback when it is missing or null.
ordered_json ValueOr(const ordered_json& object, std::string_view key, ordered_json fallback);

// The first max_chars characters (code points) of text.
std::string FirstChars(const std::string& text, std::size_t max_chars);

// A section heading of the phase log, framed by lines of 80 "=" (the first
// preceded by a newline).
void PrintHeading(const std::string& title, Log* log, const std::string& agent);

}  // namespace vantrel
