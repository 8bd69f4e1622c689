// Adds options to a CLI11 (sub-)command so that their values land in an
// Args record under the option's configuration-key name (`--max-actions`
// becomes `max_actions`). Wrong types and values outside the choices are
// usage errors of the parser.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/args.h"

namespace vantrel {

class OptionBuilder {
 public:
  OptionBuilder(CLI::App& app, Args& args, std::string group = "")
      : app_(app), args_(args), group_(std::move(group)) {}

  // "--max-actions" -> "max_actions"; "url" -> "url".
  static std::string KeyOf(const std::string& option_name);

  CLI::Option* Value(const std::string& name, const std::string& help,
                     ValueKind kind = ValueKind::kText);
  CLI::Option* Choice(const std::string& name, const std::string& help,
                      const std::vector<std::string>& choices);
  // A repeatable text option; the value is the list of all occurrences.
  CLI::Option* List(const std::string& name, const std::string& help);
  CLI::Option* Flag(const std::string& name, const std::string& help);
  // A positional argument (a name without dashes).
  CLI::Option* Positional(const std::string& name, const std::string& help, bool required);

  // Records the parser's default for an option (shown in its help too).
  void Default(CLI::Option* option, const std::string& name, ordered_json value);

 private:
  CLI::Option* Grouped(CLI::Option* option);

  CLI::App& app_;
  Args& args_;
  std::string group_;
};

}  // namespace vantrel
