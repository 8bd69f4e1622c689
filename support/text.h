// Small text helpers shared by the agents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// text without leading and trailing ASCII white space.
std::string Trim(std::string_view text);

// The pieces of text between separators, empty ones included ("a,,b" gives
// "a", "", "b"; "" gives one empty piece).
std::vector<std::string> Split(std::string_view text, char separator);

// text with its ASCII letters in lower case.
std::string AsciiLower(std::string_view text);

}  // namespace vantrel
