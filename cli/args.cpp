/*
 * Stores a command's options in three maps keyed by configuration name. std::less<> lets a
 * string_view find a std::string key without building one.
 */
#include "cli/args.h"

namespace vantrel {

const ordered_json* Args::Given(std::string_view name) const {
  auto found = given_.find(name);
  return found == given_.end() ? nullptr : &found->second;
}

ordered_json Args::Default(std::string_view name) const {
  auto found = defaults_.find(name);
  return found == defaults_.end() ? ordered_json() : found->second;
}

bool Args::Flag(std::string_view name) const {
  const ordered_json* value = Given(name);
  // A given value that is not boolean, or a declared default, never turns the switch on.
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<ValueKind> Args::Kind(std::string_view name) const {
  auto found = kinds_.find(name);
  if (found == kinds_.end()) return std::nullopt;
  return found->second;
}

ordered_json Args::Value(std::string_view name) const {
  if (const ordered_json* value = Given(name)) return *value;
  return Default(name);
}

}  // namespace vantrel
