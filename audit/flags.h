// Which of the fifteen basic checks are enabled. Every check is on unless
// the initial map switches it off. Page-type audits are not governed here.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace vantrel {

class Flags {
 public:
  // initial: check name -> enabled; checks missing from it are enabled.
  // Names that are not checks are ignored.
  explicit Flags(const std::optional<std::map<std::string, bool>>& initial = std::nullopt);

  bool Enabled(const std::string& check) const;
  std::set<std::string> AllSet() const;
  std::set<std::string> EnabledSet() const;
  std::set<std::string> DisabledSet() const;

 private:
  std::map<std::string, bool> enabled_;
};

}  // namespace vantrel
