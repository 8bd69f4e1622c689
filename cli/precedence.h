// The rule that decides between the sources of a setting: the command line,
// then the configuration object (a present key wins even when null), then an
// environment variable (an empty value counts as set), then the default.
#pragma once

#include <optional>
#include <string>

#include "cli/args.h"
#include "support/json.h"

namespace vantrel {

// The command-line value of name, else the environment variable env_name
// (when one is named and set), else default_value.
ordered_json ExtractArg(const Args& args, const std::string& name,
                        const std::optional<std::string>& env_name,
                        const ordered_json& default_value);

// The full precedence rule. A null configuration value falls through to the
// default without consulting the environment. A null default_value means the
// parser's declared default of the option, if any.
ordered_json ExtractArgThenKey(const Args& args, const ordered_json& source,
                               const std::string& name,
                               const std::optional<std::string>& env_name = std::nullopt,
                               const ordered_json& default_value = nullptr);

// The value of key name in source when present (even when null), else
// default_value.
ordered_json ExtractKey(const ordered_json& source, const std::string& name,
                        const ordered_json& default_value);

// The nested object of source under key (an absent or null key gives an
// empty object); anything but an object raises ConfigError.
ordered_json ConfigSection(const ordered_json& source, const std::string& key);

// Reads a text setting: null gives nothing.
std::optional<std::string> OptionalText(const ordered_json& value);

// Reads a switch setting: on only for the JSON value true.
bool IsTrue(const ordered_json& value);

}  // namespace vantrel
