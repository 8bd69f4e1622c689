#include "audit/flags.h"

#include "audit/audit_catalogue.h"

namespace vantrel {

Flags::Flags(const std::optional<std::map<std::string, bool>>& initial) {
  for (const auto& basic : BASIC_CHECKS) {
    std::string check(basic.check);
    bool on = true;
    if (initial) {
      if (auto it = initial->find(check); it != initial->end()) on = it->second;
    }
    enabled_[check] = on;
  }
}

bool Flags::Enabled(const std::string& check) const {
  auto it = enabled_.find(check);
  return it != enabled_.end() && it->second;
}

std::set<std::string> Flags::AllSet() const {
  std::set<std::string> all;
  for (const auto& [check, on] : enabled_) all.insert(check);
  return all;
}

std::set<std::string> Flags::EnabledSet() const {
  std::set<std::string> enabled;
  for (const auto& [check, on] : enabled_) {
    if (on) enabled.insert(check);
  }
  return enabled;
}

std::set<std::string> Flags::DisabledSet() const {
  std::set<std::string> disabled;
  for (const auto& [check, on] : enabled_) {
    if (!on) disabled.insert(check);
  }
  return disabled;
}

}  // namespace vantrel
