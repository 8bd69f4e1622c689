#include "cli/precedence.h"

#include <cstdlib>

#include "support/errors.h"

namespace vantrel {
namespace {

const char* Environment(const std::optional<std::string>& env_name) {
  return env_name ? std::getenv(env_name->c_str()) : nullptr;
}

}  // namespace

ordered_json ExtractArg(const Args& args, const std::string& name,
                const std::optional<std::string>& env_name, const ordered_json& default_value) {
  if (const ordered_json* given = args.Given(name)) return *given;
  if (const char* env = Environment(env_name)) return env;
  return default_value;
}

ordered_json ExtractArgThenKey(const Args& args, const ordered_json& source, const std::string& name,
                       const std::optional<std::string>& env_name, const ordered_json& default_value) {
  ordered_json fallback = default_value.is_null() ? args.Default(name) : default_value;
  if (const ordered_json* given = args.Given(name)) return *given;
  if (source.is_object() && source.contains(name)) {
    const auto& value = source.at(name);
    return value.is_null() ? fallback : value;
  }
  if (const char* env = Environment(env_name)) return env;
  return fallback;
}

ordered_json ExtractKey(const ordered_json& source, const std::string& name, const ordered_json& default_value) {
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
  return value.dump();
}

bool IsTrue(const ordered_json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace vantrel
