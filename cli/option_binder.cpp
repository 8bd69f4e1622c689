/*
 * Registers option records with a CLI11 command and records their configuration keys. KnownKeys
 * keeps, for each section name, the list of keys declared there, and also lists each section name
 * at the top level. OptionBinder's List, Flag and Positional first add the option's key to
 * KnownKeys. They then create the CLI11 option, which writes the record's given member, and file
 * it under the binder's help group when one was named.
 */
#include "cli/option_binder.h"

#include <algorithm>

namespace vantrel {

void KnownKeys::Add(const OptionKey& key) {
  // Command-line-only keys are never entered, so Contains reports them as absent from every
  // section.
  if (!key.place.in_file) return;
  auto add = [this](std::string_view section, std::string_view name) {
    auto& names = names_[std::string(section)];
    // The same key may be added more than once, so duplicates are skipped and first-added order is
    // kept.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
  };
  // A section's own name is listed at the top level: for ai.ai_model, In("") lists "ai" and
  // In("ai") lists "ai_model".
  if (!key.place.section.empty()) add("", key.place.section);
  add(key.place.section, key.name);
}

const std::vector<std::string>& KnownKeys::In(std::string_view section) const {
  // An unknown section gets a reference to this static empty list, so the returned reference stays
  // valid.
  static const std::vector<std::string> NONE;
  auto found = names_.find(section);
  return found == names_.end() ? NONE : found->second;
}

bool KnownKeys::Contains(std::string_view section, std::string_view name) const {
  const auto& names = In(section);
  return std::find(names.begin(), names.end(), name) != names.end();
}

CLI::Option* OptionBinder::Grouped(CLI::Option* option) {
  if (!group_.empty()) option->group(group_);
  return option;
}

CLI::Option* OptionBinder::List(Option<std::vector<std::string>>& option, const std::string& help) {
  known_.Add(option.key);
  auto& given = option.given;
  // The callback holds given by reference, so the record must outlive parsing; expected(1) with
  // TakeAll gathers one value per occurrence, so --x a --x b gives {a, b}.
  return Grouped(app_.add_option_function<std::vector<std::string>>(
                         option.key.LongName(),
                         [&given](const std::vector<std::string>& values) { given = values; }, help)
                     ->expected(1)
                     ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
}

CLI::Option* OptionBinder::Flag(Option<bool>& option, const std::string& help) {
  known_.Add(option.key);
  auto& given = option.given;
  // The count is how often the flag appeared; any appearance sets given to true.
  return Grouped(app_.add_flag_function(
      option.key.LongName(), [&given](std::int64_t count) { given = count > 0; }, help));
}

CLI::Option* OptionBinder::Positional(Option<std::string>& option, const std::string& help,
                                      bool required) {
  known_.Add(option.key);
  // A positional is named by the bare key, without dashes, and CLI11 writes given directly.
  CLI::Option* positional = app_.add_option(std::string(option.key.name), option.given, help);
  if (required) positional->required();
  return Grouped(positional);
}

}  // namespace vantrel
