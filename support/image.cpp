/*
 * Converts between encoded image bytes and the Image struct through stb_image. Decoding copies the
 * library's pixel buffer into Image::pixels and frees it. Encoding hands a writer callback that
 * appends each chunk to a std::string. PNG keeps the image's channel count, while JPEG first goes
 * through DropAlpha to get exactly three channels. The base64 helpers chain file reading,
 * decoding, PNG encoding and the base64 routines.
 */
#include "support/image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <fstream>
#include <sstream>

#include "support/base64.h"
#include "support/errors.h"

namespace vantrel {
namespace {

// The quality libraries use when none is asked for.
constexpr int DEFAULT_JPEG_QUALITY = 75;

// The stb writers call this once per chunk with the context given to the write call, so chunks
// pile up in order in that string.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
}

// One, two or four channels become three: with fewer than three, the first (grey) byte fills R, G
// and B; with four, the fourth byte is skipped. A grey-alpha pixel {200, 128} becomes {200, 200,
// 200}.
Image DropAlpha(const Image& image) {
  if (image.channels == 3) return image;
  Image rgb{image.width, image.height, 3, {}};
  // The product is taken in std::size_t, not int, for large images.
  rgb.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(image.width) * image.height; i < n; ++i) {
    const unsigned char* source = &image.pixels[i * image.channels];
    bool grey = image.channels < 3;
    for (int c = 0; c < 3; ++c) rgb.pixels[i * 3 + c] = source[grey ? 0 : c];
  }
  return rgb;
}

}  // namespace

Image DecodeImage(std::string_view bytes) {
  int width = 0, height = 0, channels = 0;
  unsigned char* data =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 0);
  if (!data) throw Error(std::string("Cannot decode image: ") + stbi_failure_reason());
  Image image{width, height, channels, {}};
  // Requesting 0 channels keeps the file's own count, so the buffer holds width * height *
  // channels bytes.
  image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * channels);
  // The buffer belongs to stb and is released only after the copy above.
  stbi_image_free(data);
  return image;
}

Image ReadImageFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Error("Cannot open image file: " + path.string());
  std::ostringstream bytes;
  // Reads the whole file into memory before decoding.
  bytes << file.rdbuf();
  return DecodeImage(bytes.str());
}

std::string EncodePng(const Image& image) {
  std::string out;
  // Rows are packed with no padding, so each row is width * channels bytes long.
  if (!stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, image.channels,
                              image.pixels.data(), image.width * image.channels)) {
    throw Error("Cannot encode image as PNG");
  }
  return out;
}

std::string EncodeJpeg(const Image& image) {
  Image rgb = DropAlpha(image);
  std::string out;
  if (!stbi_write_jpg_to_func(AppendBytes, &out, rgb.width, rgb.height, 3, rgb.pixels.data(),
                              DEFAULT_JPEG_QUALITY)) {
    throw Error("Cannot encode image as JPEG");
  }
  return out;
}

Image Base64ToImage(std::string_view text) { return DecodeImage(Base64Decode(text)); }

std::optional<std::string> PngFileToBase64(const std::filesystem::path& path) {
  std::error_code error;
  // A missing path, or one whose status cannot be queried, gives nothing. Read, decode and encode
  // failures after this point still throw Error.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  return Base64Encode(EncodePng(ReadImageFile(path)));
}

}  // namespace vantrel
