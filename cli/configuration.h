// The one reader of the configuration file (--cfg) and the environment: it
// finds an option's key in its section, refuses a value of the wrong JSON
// type, names the keys no option knows, and applies the precedence rule:
// the command line, then the configuration key (present even when null),
// then the environment variable (an empty value counts as set), then the
// default.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cli/option.h"
#include "cli/option_binder.h"
#include "support/json.h"

namespace vantrel {

class Configuration {
 public:
  // cfg: the loaded --cfg object (empty without one); kept by reference.
  explicit Configuration(const ordered_json& cfg) : cfg_(cfg) {}

  // The key's value in its section: nullptr when absent, a present null as
  // it is. Raises ConfigError for a section that is not an object and for a
  // value of the wrong type; a quoted number is read as the number.
  std::optional<ordered_json> Find(const OptionKey& key) const;

  // One warning per key of the file that no option knows, with the closest
  // known key of its section when one is close.
  std::vector<std::string> UnknownKeys(const KnownKeys& known) const;

 private:
  const ordered_json& cfg_;
};

// The precedence rule. A null configuration value gives fallback without
// consulting the environment.
ordered_json Choose(const std::optional<ordered_json>& given, const OptionKey& key,
                    const Configuration& config, const ordered_json& fallback = nullptr);

template <class T>
ordered_json Choose(const Option<T>& option, const Configuration& config,
                    const ordered_json& fallback = nullptr) {
  std::optional<ordered_json> given;
  if (option.given) given = ordered_json(*option.given);
  return Choose(given, option.key, config, fallback);
}

// Reads a text setting: null gives nothing; other values their JSON text.
std::optional<std::string> OptionalText(const ordered_json& value);

// Reads a switch setting: on only for the JSON value true.
bool IsTrue(const ordered_json& value);

// Reads a time-out setting: seconds, as a number or a text that starts with
// one, more than zero. Raises ConfigError "Invalid <what> (seconds, more
// than 0): <value>".
std::chrono::milliseconds PositiveSeconds(const ordered_json& value, const std::string& what);

}  // namespace vantrel
