// The media type that base64 image data really has, read from the bytes'
// signature: services refuse data declared with another type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// "image/png", "image/jpeg", "image/gif" or "image/webp"; nothing for text
// that is not base64 or data of another kind.
std::optional<std::string> MediaTypeOfBase64Image(std::string_view base64);

}  // namespace vantrel
