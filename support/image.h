// Decoded images and the base64 conversions that carry screenshots between
// the browser, the disk and the AI services.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// 8-bit pixels, row by row, `channels` bytes each (1 grey .. 4 RGBA).
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<unsigned char> pixels;
};

// Raises Error when the bytes are not an image the library reads.
Image DecodeImage(std::string_view bytes);
Image ReadImageFile(const std::filesystem::path& path);
std::string EncodePng(const Image& image);
// JPEG of the image's RGB channels at the library's default quality.
std::string EncodeJpeg(const Image& image);

// Raises Error when the text is not base64 or not an image.
Image Base64ToImage(std::string_view text);
// The file's image re-encoded as PNG, in base64; nothing when path is not an
// existing regular file.
std::optional<std::string> PngFileToBase64(const std::filesystem::path& path);

}  // namespace vantrel
