/*
 * Finds an image's media type from the start of its base64 text. It decodes only a short prefix
 * and compares the bytes against fixed format signatures. A decoding failure, or no matching
 * signature, gives nothing.
 */
#include "ai/image_media_type.h"

#include "support/base64.h"

namespace vantrel {

std::optional<std::string> MediaTypeOfBase64Image(std::string_view base64) {
  // 16 characters decode to the 12 bytes that the longest signature needs.
  std::string_view head = base64.substr(0, 16);
  // Keeps a multiple of 4 characters so the prefix decodes without padding. For example, a
  // 10-character input keeps 8 characters, which decode to 6 bytes.
  head = head.substr(0, head.size() - head.size() % 4);
  std::string bytes;
  try {
    bytes = Base64Decode(head);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The size check rejects a prefix too short for the signature at that offset rather than reading
  // past the bytes.
  auto starts = [&](std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           bytes.compare(at, signature.size(), signature) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
  return std::nullopt;
}

}  // namespace vantrel
