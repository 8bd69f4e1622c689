/*
 * Registers CLI11 options whose parsed values land in an Args record. Each record key is the
 * option's name with its leading dashes stripped and its inner dashes turned to underscores. Every
 * adder records the value kind with SetKind before creating the option, and the option's callback
 * stores the value with SetGiven under the same key. The precedence code later reads that kind to
 * check configuration values and tells given values from defaults.
 */
#include "cli/option_builder.h"

#include <algorithm>

namespace vantrel {

std::string OptionBuilder::KeyOf(const std::string& option_name) {
  // Leading dashes are dropped, then inner dashes replaced: "--max-actions" becomes "max-actions",
  // then "max_actions"; an empty or all-dash name makes substr throw std::out_of_range.
  std::string key = option_name.substr(option_name.find_first_not_of('-'));
  std::replace(key.begin(), key.end(), '-', '_');
  return key;
}

CLI::Option* OptionBuilder::Grouped(CLI::Option* option) {
  if (!group_.empty()) option->group(group_);
  return option;
}

CLI::Option* OptionBuilder::Value(const std::string& name, const std::string& help,
                                  ValueKind kind) {
  std::string key = KeyOf(name);
  // The callbacks capture args by reference and key by value, so the Args record must outlive
  // parsing.
  Args& args = args_;
  args_.SetKind(key, kind);
  // Only integers and numbers get typed parsers, so "--max-actions ten" is a CLI11 usage error;
  // text and the kinds with no case here fall through to a text option.
  switch (kind) {
    case ValueKind::kInteger:
      return Grouped(app_.add_option_function<long long>(
          name, [&args, key](long long value) { args.SetGiven(key, value); }, help));
    case ValueKind::kNumber:
      return Grouped(app_.add_option_function<double>(
          name, [&args, key](double value) { args.SetGiven(key, value); }, help));
    case ValueKind::kText:
    case ValueKind::kFlag:
    case ValueKind::kList:
      break;
  }
  return Grouped(app_.add_option_function<std::string>(
      name, [&args, key](const std::string& value) { args.SetGiven(key, value); }, help));
}

CLI::Option* OptionBuilder::Choice(const std::string& name, const std::string& help,
                                   const std::vector<std::string>& choices) {
  // The value is registered as text, then IsMember refuses anything outside choices.
  return Value(name, help)->check(CLI::IsMember(choices));
}

CLI::Option* OptionBuilder::List(const std::string& name, const std::string& help) {
  std::string key = KeyOf(name);
  Args& args = args_;
  args_.SetKind(key, ValueKind::kList);
  return Grouped(
      app_.add_option_function<std::vector<std::string>>(
              name,
              [&args, key](const std::vector<std::string>& values) { args.SetGiven(key, values); },
              help)
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
}

CLI::Option* OptionBuilder::Flag(const std::string& name, const std::string& help) {
  std::string key = KeyOf(name);
  Args& args = args_;
  // A switch records false as its default, so an absent flag still has a value in Args.
  args_.SetDefault(key, false);
  args_.SetKind(key, ValueKind::kFlag);
  return Grouped(app_.add_flag_function(
      name, [&args, key](std::int64_t count) { args.SetGiven(key, count > 0); }, help));
}

CLI::Option* OptionBuilder::Positional(const std::string& name, const std::string& help,
                                       bool required) {
  // Goes through Value, so the name must have no dashes to be a CLI11 positional; KeyOf leaves
  // such a name unchanged.
  CLI::Option* option = Value(name, help);
  if (required) option->required();
  return option;
}

void OptionBuilder::Default(CLI::Option* option, const std::string& name, ordered_json value) {
  // Help shows a string without JSON quotes and any other value as JSON text, e.g. chrome but 8 or
  // true.
  option->default_str(value.is_string() ? value.get<std::string>() : value.dump());
  args_.SetDefault(KeyOf(name), std::move(value));
}

}  // namespace vantrel
