/*
 * Derives an option key's command-line name and configuration path.
 */
#include "cli/option.h"

#include <algorithm>

namespace vantrel {

std::string OptionKey::LongName() const {
  std::string name = "--" + std::string(this->name);
  // The name max_tests gives --max-tests.
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

// Section "ai" and name "model" give "ai.model"; a top-level key stays just its name.
std::string OptionKey::Path() const {
  return place.section.empty() ? std::string(name)
                               : std::string(place.section) + "." + std::string(name);
}

}  // namespace vantrel
