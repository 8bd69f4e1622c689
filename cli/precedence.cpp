/*
 * Decides between a setting's sources and reads sections and settings out of the configuration
 * JSON. ExtractArgThenKey applies the full rule: it takes the value Args holds as given, then the
 * key in the configuration object, then the environment, then the fallback. It checks a
 * configuration value's type against the kind that Args recorded for the name. Environment values
 * come back as JSON strings, whatever the option's kind.
 */
#include "cli/precedence.h"

#include <algorithm>
#include <cstdlib>

#include "support/errors.h"

namespace vantrel {
namespace {

const char* Environment(const std::optional<std::string>& env_name) {
  // No variable named and a named but unset variable both give null, so the caller falls through.
  return env_name ? std::getenv(env_name->c_str()) : nullptr;
}

// The number that text holds whole ("8", "-2", "0.5"), else nothing.
std::optional<ordered_json> QuotedNumber(const std::string& text, bool integer) {
  // With no callback and exceptions off, bad text yields a discarded value instead of throwing.
  const ordered_json number = ordered_json::parse(text, nullptr, false);
  if (number.is_discarded() || !number.is_number()) return std::nullopt;
  // For an integer option "2.5" is refused while "8" and "-2" pass; a refused text is returned
  // unchanged by the caller.
  if (integer && !number.is_number_integer()) return std::nullopt;
  return number;
}

// Settings must have their JSON type in the configuration file: "headless":
// "true" or "data_dir": 5 are mistakes, not values. A number may be quoted
// ("fail_on_priority": "8"); it is read as the number. Returns the value to
// use.
ordered_json CheckConfigType(const std::string& name, const ordered_json& value,
                             std::optional<ValueKind> kind) {
  // A name with no recorded kind is not checked.
  if (!kind) return value;
  // The value itself is not shown: it may be a key.
  auto fail = [&](const std::string& expected) {
    const std::string type = value.type_name();
    // type_name gives names such as "string", "boolean" or "number"; only "array" and "object"
    // take "an", e.g. "must be a string, not an array."
    const std::string article = type == "array" || type == "object" ? "an " : "a ";
    throw ConfigError("Configuration key \"" + name + "\" must be " + expected + ", not " +
                      article + type + ".");
  };
  switch (*kind) {
    case ValueKind::kText:
      if (!value.is_string()) fail("a string");
      return value;
    case ValueKind::kFlag:
      if (!value.is_boolean()) fail("true or false");
      return value;
    case ValueKind::kList:
      // An empty array passes, since all_of over no items is true.
      if (!value.is_array() || !std::all_of(value.begin(), value.end(),
                                            [](const auto& item) { return item.is_string(); })) {
        fail("a list of strings");
      }
      return value;
    case ValueKind::kInteger:
    case ValueKind::kNumber: {
      const bool integer = *kind == ValueKind::kInteger;
      // Other values are left to the setting's reader, which names its own range.
      if (value.is_string()) {
        if (auto number = QuotedNumber(value.get<std::string>(), integer)) return *number;
      }
      // A JSON number, or a string that holds no number, is returned as is.
      return value;
    }
  }
  // kJson has no case and reaches here unchecked.
  return value;
}

}  // namespace

ordered_json ExtractArg(const Args& args, const std::string& name,
                        const std::optional<std::string>& env_name,
                        const ordered_json& default_value) {
  if (const ordered_json* given = args.Given(name)) return *given;
  // The environment text becomes a JSON string, even for a numeric option.
  if (const char* env = Environment(env_name)) return env;
  return default_value;
}

ordered_json ExtractArgThenKey(const Args& args, const ordered_json& source,
                               const std::string& name, const std::optional<std::string>& env_name,
                               const ordered_json& default_value) {
  // Resolved first so every fall-through, the null key included, uses one fallback: a null
  // default_value with a parser default of 8 gives 8.
  ordered_json fallback = default_value.is_null() ? args.Default(name) : default_value;
  if (const ordered_json* given = args.Given(name)) return *given;
  if (source.is_object() && source.contains(name)) {
    const auto& value = source.at(name);
    // A null key ends the search here, before the environment.
    if (value.is_null()) return fallback;
    return CheckConfigType(name, value, args.Kind(name));
  }
  if (const char* env = Environment(env_name)) return env;
  return fallback;
}

ordered_json ExtractKey(const ordered_json& source, const std::string& name,
                        const ordered_json& default_value) {
  // A present null is returned as null, not replaced by default_value.
  if (source.is_object() && source.contains(name)) return source.at(name);
  return default_value;
}

ordered_json ConfigSection(const ordered_json& source, const std::string& key) {
  if (!source.is_object() || !source.contains(key) || source.at(key).is_null()) {
    return ordered_json::object();
  }
  const auto& section = source.at(key);
  if (!section.is_object()) {
    throw ConfigError("Configuration key \"" + key + "\" must be a JSON object.");
  }
  return section;
}

std::optional<std::string> OptionalText(const ordered_json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  // Other values become their JSON text: 5 gives "5", true gives "true".
  return value.dump();
}

// The string "true" gives false.
bool IsTrue(const ordered_json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace vantrel
