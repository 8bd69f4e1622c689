#include "cli/configuration.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "cli/command_suggestion.h"
#include "support/errors.h"
#include "support/json_fields.h"

namespace vantrel {
namespace {

// The number that text holds whole ("8", "-2", "0.5"), else nothing.
std::optional<ordered_json> QuotedNumber(const std::string& text, bool integer) {
  const ordered_json number = ordered_json::parse(text, nullptr, false);
  if (number.is_discarded() || !number.is_number()) return std::nullopt;
  if (integer && !number.is_number_integer()) return std::nullopt;
  return number;
}

// Settings must have their JSON type in the configuration file: "headless":
// "true" or "data_dir": 5 are mistakes, not values. A number may be quoted
// ("fail_on_priority": "8"); it is read as the number. Returns the value to
// use.
ordered_json CheckedType(const OptionKey& key, const ordered_json& value) {
  // The value itself is not shown: it may be a key.
  auto fail = [&](const std::string& expected) {
    const std::string type = value.type_name();
    const std::string article = type == "array" || type == "object" ? "an " : "a ";
    throw ConfigError("Configuration key \"" + key.Path() + "\" must be " + expected + ", not " +
                      article + type + ".");
  };
  switch (key.kind) {
    case ValueKind::kText:
      if (!value.is_string()) fail("a string");
      return value;
    case ValueKind::kFlag:
      if (!value.is_boolean()) fail("true or false");
      return value;
    case ValueKind::kList:
      if (!value.is_array() || !std::all_of(value.begin(), value.end(),
                                            [](const auto& item) { return item.is_string(); })) {
        fail("a list of strings");
      }
      return value;
    case ValueKind::kInteger:
    case ValueKind::kNumber: {
      const bool integer = key.kind == ValueKind::kInteger;
      // Other values are left to the setting's reader, which names its own range.
      if (value.is_string()) {
        if (auto number = QuotedNumber(value.get<std::string>(), integer)) return *number;
      }
      return value;
    }
    case ValueKind::kJson:
      return value;
  }
  return value;
}

// The object that holds the key: the top level or a section (an absent or
// null section holds nothing).
const ordered_json* SectionOf(const ordered_json& cfg, std::string_view section) {
  if (section.empty()) return &cfg;
  const std::string name(section);
  if (!cfg.contains(name) || cfg.at(name).is_null()) return nullptr;
  const ordered_json& object = cfg.at(name);
  if (!object.is_object()) {
    throw ConfigError("Configuration key \"" + name + "\" must be a JSON object.");
  }
  return &object;
}

std::string Joined(std::string_view section, const std::string& name) {
  return section.empty() ? name : std::string(section) + "." + name;
}

}  // namespace

std::optional<ordered_json> Configuration::Find(const OptionKey& key) const {
  if (!key.place.in_file || !cfg_.is_object()) return std::nullopt;
  const ordered_json* section = SectionOf(cfg_, key.place.section);
  const std::string name(key.name);
  if (section == nullptr || !section->contains(name)) return std::nullopt;
  const ordered_json& value = section->at(name);
  if (value.is_null()) return value;
  return CheckedType(key, value);
}

std::vector<std::string> Configuration::UnknownKeys(const KnownKeys& known) const {
  std::vector<std::string> warnings;
  // In the file's order: a section's keys where the section stands.
  std::function<void(std::string_view, const ordered_json&)> check =
      [&](std::string_view section, const ordered_json& object) {
        for (const auto& [name, value] : object.items()) {
          if (!known.Contains(section, name)) {
            std::string warning =
                "WARNING: Unknown configuration key \"" + Joined(section, name) + "\" (ignored).";
            if (auto meant = SuggestCommand(name, known.In(section))) {
              warning += " Did you mean \"" + Joined(section, *meant) + "\"?";
            }
            warnings.push_back(std::move(warning));
          } else if (section.empty() && value.is_object() && !known.In(name).empty()) {
            check(name, value);
          }
        }
      };
  if (!cfg_.is_object()) return warnings;
  check("", cfg_);
  return warnings;
}

ordered_json Choose(const std::optional<ordered_json>& given, const OptionKey& key,
                    const Configuration& config, const ordered_json& fallback) {
  if (given) return *given;
  if (std::optional<ordered_json> value = config.Find(key)) {
    return value->is_null() ? fallback : *value;
  }
  if (const char* env = key.env ? std::getenv(key.env) : nullptr) return env;
  return fallback;
}

std::optional<std::string> OptionalText(const ordered_json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

bool IsTrue(const ordered_json& value) { return value.is_boolean() && value.get<bool>(); }

std::chrono::milliseconds PositiveSeconds(const ordered_json& value, const std::string& what) {
  const double seconds = NumberOf(value, NumberLeniency::kLeading).value_or(0);
  if (!(seconds > 0))
    throw ConfigError("Invalid " + what + " (seconds, more than 0): " + value.dump());
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

}  // namespace vantrel
