// Binds option records to a CLI11 (sub-)command: each option is added under
// its key's command-line name and writes the record's member; its key is
// entered in the list of keys the configuration file may hold. Wrong types
// and values outside the choices are usage errors of the parser.
#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <vector>

#include "cli/option.h"

namespace vantrel {

// Every key some command's options declare: what the configuration reader
// knows, so that a key it does not know can be named as a likely typo.
class KnownKeys {
 public:
  void Add(const OptionKey& key);
  // The names of section ("" for the top level), sections included.
  const std::vector<std::string>& In(std::string_view section) const;
  bool Contains(std::string_view section, std::string_view name) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> names_;
};

class OptionBinder {
 public:
  OptionBinder(CLI::App& app, KnownKeys& known, std::string group = "")
      : app_(app), known_(known), group_(std::move(group)) {}

  // --name VALUE
  template <class T>
  CLI::Option* Value(Option<T>& option, const std::string& help) {
    known_.Add(option.key);
    return Grouped(app_.add_option(option.key.LongName(), option.given, help));
  }
  // A repeatable text option; the value is the list of all occurrences.
  CLI::Option* List(Option<std::vector<std::string>>& option, const std::string& help);
  CLI::Option* Flag(Option<bool>& option, const std::string& help);
  // A positional argument, named by its key.
  CLI::Option* Positional(Option<std::string>& option, const std::string& help, bool required);
  // A configuration key with no command-line option.
  void Declare(const OptionKey& key) { known_.Add(key); }

 private:
  CLI::Option* Grouped(CLI::Option* option);

  CLI::App& app_;
  KnownKeys& known_;
  std::string group_;
};

}  // namespace vantrel
