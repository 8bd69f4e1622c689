// Standard base64 (RFC 4648 alphabet, with padding).
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

std::string Base64Encode(std::string_view bytes);
// Raises Error on characters outside the alphabet or bad padding.
std::string Base64Decode(std::string_view text);

}  // namespace vantrel
