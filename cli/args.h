// The parsed command line of one command: the values given on the command
// line, keyed by their configuration-key names (`max_actions`), kept apart
// from the defaults that the parser declares, so that the precedence rule can
// tell "given" from "filled in by the parser".
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/json.h"

namespace vantrel {

// What an option takes, so that a configuration value of another JSON type
// is reported instead of being coerced.
enum class ValueKind { kText, kInteger, kNumber, kFlag, kList };

class Args {
 public:
  void SetGiven(const std::string& name, ordered_json value) { given_[name] = std::move(value); }
  void SetDefault(const std::string& name, ordered_json value) {
    defaults_[name] = std::move(value);
  }
  void SetKind(const std::string& name, ValueKind kind) { kinds_[name] = kind; }

  // The command-line value of name, or null when it was not given.
  const ordered_json* Given(std::string_view name) const;
  // The parser's declared default of name, or a null value.
  ordered_json Default(std::string_view name) const;
  // A switch: true only when given on the command line.
  bool Flag(std::string_view name) const;
  // The given value, else the declared default, else null.
  ordered_json Value(std::string_view name) const;

  // The kind of the option of that name, when one was declared.
  std::optional<ValueKind> Kind(std::string_view name) const;

  // The chain of (sub-)command names that were parsed, e.g. "browsers", "list".
  std::vector<std::string> commands;

 private:
  std::map<std::string, ordered_json, std::less<>> given_;
  std::map<std::string, ordered_json, std::less<>> defaults_;
  std::map<std::string, ValueKind, std::less<>> kinds_;
};

}  // namespace vantrel
