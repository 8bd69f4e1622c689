// Small text helpers shared by the agents.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// text without leading and trailing ASCII white space.
std::string Trim(std::string_view text);

}  // namespace vantrel
