// Reading Issue records leniently: answers from the AI may lack keys or carry
// values of another type than the format asks for, and one such value must
// never stop a phase. Also the section framing of the phase logs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"
#include "support/log.h"

namespace vantrel {

// A value as display text: texts as they are, other values as JSON.
std::string ValueText(const ordered_json& value);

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
