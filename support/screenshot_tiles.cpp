/*
 * Prepares a base64 screenshot to be sent as one or more pictures within TileRules limits.
 * PrepareScreenshot first reads only the size, and a screenshot within every limit passes through
 * unchanged. Otherwise it decodes just the top rows the tiles need, through libpng row by row or
 * DecodeImage in full. It cuts those rows into tiles, averages each tile down, and encodes each as
 * the smaller of PNG and JPEG. covered_height tells how far down the source the pictures reach.
 */
#include "support/screenshot_tiles.h"

#include <png.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"

namespace vantrel {
namespace {

// Screenshots far beyond this are refused rather than decoded.
constexpr long long MAX_DECODED_PIXELS = 400LL * 1000 * 1000;

bool IsPng(std::string_view bytes) {
  return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

struct PngSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t at;
  const char* error;
};

// Read callback: copies the next length bytes and advances at. Reading past the end raises a
// libpng error, which jumps back into ReadPngTop.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->at + length > source->size) png_error(png, "the PNG data ends early");
  std::memcpy(out, source->data + source->at, length);
  source->at += length;
}

// Error callback: stores the message in the PngSource reached through the read pointer, then jumps
// to ReadPngTop's setjmp. It must not return to libpng.
void KeepError(png_structp png, png_const_charp message) {
  static_cast<PngSource*>(png_get_io_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The header's size and, when rows is given, the first `*rows` rows as RGB
// (fewer when the image has fewer). A C frame without destructors, because
// libpng reports errors by longjmp. Returns false with source.error set.
bool ReadPngTop(PngSource& source, int* width, int* height, int* rows,
                std::vector<unsigned char>* pixels) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, KeepError, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when KeepError jumps here, so each later libpng failure frees both
  // structs and returns false.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, ReadFromMemory);
  png_set_error_fn(png, &source, KeepError, IgnoreWarning);
  png_read_info(png, info);
  *width = static_cast<int>(png_get_image_width(png, info));
  *height = static_cast<int>(png_get_image_height(png, info));
  if (rows != nullptr) {
    // An interlaced image is refused with a marker message, so that DecodeTop falls back to a full
    // decode.
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
      source.error = "interlaced";
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
    // Palette, low-bit grey and alpha are normalised, 16-bit samples become 8-bit and grey becomes
    // RGB, so every row holds 3 bytes per pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    *rows = std::min(*rows, *height);
    const std::size_t stride = static_cast<std::size_t>(*width) * 3;
    pixels->resize(stride * static_cast<std::size_t>(*rows));
    for (int row = 0; row < *rows; ++row) png_read_row(png, pixels->data() + stride * row, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Size {
  int width = 0;
  int height = 0;
};

// Reads width and height without decoding pixels, using libpng's header read for PNG and stb
// otherwise. It throws on unreadable data or on a side below 1.
Size SizeOf(std::string_view bytes) {
  Size size;
  if (IsPng(bytes)) {
    PngSource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0,
                     nullptr};
    if (!ReadPngTop(source, &size.width, &size.height, nullptr, nullptr))
      throw Error(std::string("Cannot decode the screenshot: ") +
                  (source.error ? source.error : "not a PNG"));
  } else {
    int channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                               static_cast<int>(bytes.size()), &size.width, &size.height,
                               &channels))
      throw Error(std::string("Cannot decode the screenshot: ") + stbi_failure_reason());
  }
  if (size.width < 1 || size.height < 1) throw Error("The screenshot has no pixels.");
  return size;
}

// The first rows of the image as RGB.
Image DecodeTop(std::string_view bytes, int rows) {
  // PNG is read only as far as rows needs. Other formats, and interlaced PNG, are decoded whole
  // and then cut.
  if (IsPng(bytes)) {
    PngSource source{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0,
                     nullptr};
    Image image;
    image.channels = 3;
    int full_height = 0;
    image.height = rows;
    if (ReadPngTop(source, &image.width, &full_height, &image.height, &image.pixels)) return image;
    // Only the interlaced marker falls through to the full decode; any other PNG failure is an
    // error.
    if (source.error == nullptr || std::strcmp(source.error, "interlaced") != 0)
      throw Error(std::string("Cannot decode the screenshot: ") +
                  (source.error ? source.error : "not a PNG"));
  }
  Image image = DecodeImage(bytes);
  // Rows lie one after another from the top, so shortening the buffer keeps just the first rows.
  image.height = std::min(image.height, rows);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * image.channels);
  return image;
}

// Rows [top, top + height) of the image, columns [0, width), as RGB.
Image Crop(const Image& image, int top, int width, int height) {
  Image part{width, height, 3, {}};
  part.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row =
        &image.pixels[(static_cast<std::size_t>(top + y) * image.width) * image.channels];
    unsigned char* out = &part.pixels[static_cast<std::size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        out[x * 3 + c] = row[x * image.channels + (image.channels < 3 ? 0 : c)];
  }
  return part;
}

// Area-averaged scaling to width x height (both no larger than the image's).
Image Shrink(const Image& image, int width, int height) {
  if (width == image.width && height == image.height) return image;
  Image small{width, height, 3, {}};
  small.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  // Each output pixel averages a block of source pixels, truncated to whole pixels and at least
  // one wide. From 1000 to 400 columns, sx is 2.5: x 0 covers columns 0 and 1, and x 1 covers
  // columns 2 to 4.
  const double sx = static_cast<double>(image.width) / width;
  const double sy = static_cast<double>(image.height) / height;
  for (int y = 0; y < height; ++y) {
    const int y0 = static_cast<int>(y * sy);
    const int y1 = std::max(y0 + 1, std::min(image.height, static_cast<int>((y + 1) * sy)));
    for (int x = 0; x < width; ++x) {
      const int x0 = static_cast<int>(x * sx);
      const int x1 = std::max(x0 + 1, std::min(image.width, static_cast<int>((x + 1) * sx)));
      unsigned sum[3] = {0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
          for (int c = 0; c < 3; ++c)
            sum[c] += image.pixels[(static_cast<std::size_t>(yy) * image.width + xx) * 3 + c];
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int c = 0; c < 3; ++c)
        small.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            static_cast<unsigned char>(sum[c] / count);
    }
  }
  return small;
}

// The smaller of the PNG and the JPEG of the picture, in base64.
PreparedPicture Encode(const Image& picture, std::size_t max_bytes) {
  // Both encodings are made each time and the shorter one wins; a tie goes to PNG.
  std::string png = EncodePng(picture);
  std::string jpeg = EncodeJpeg(picture);
  const bool use_png = png.size() <= jpeg.size();
  PreparedPicture prepared{use_png ? "image/png" : "image/jpeg", Base64Encode(use_png ? png : jpeg),
                           picture.width, picture.height};
  // The limit applies to the base64 text, about 4/3 of the bytes. A tile above it is an error, not
  // shrunk further.
  if (prepared.base64.size() > max_bytes)
    throw Error("A tile of the screenshot stays above " + std::to_string(max_bytes) +
                " bytes of base64 even as JPEG.");
  return prepared;
}

// The media type is guessed from the leading bytes: PNG, JPEG and GIF signatures, and anything
// else is taken as WebP.
std::string MediaTypeOf(std::string_view bytes) {
  if (IsPng(bytes)) return "image/png";
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xff\xd8\xff") return "image/jpeg";
  if (bytes.substr(0, 4) == "GIF8") return "image/gif";
  return "image/webp";
}

}  // namespace

PreparedScreenshot PrepareScreenshot(std::string_view base64, const TileRules& rules) {
  const std::string bytes = Base64Decode(base64);
  const Size size = SizeOf(bytes);
  PreparedScreenshot prepared;
  prepared.width = size.width;
  prepared.height = size.height;
  // Passes the original base64 through when the pixel count, each side and the base64 length are
  // all within the rules. covered_height is then the full height.
  if (static_cast<long long>(size.width) * size.height <= rules.max_tile_pixels &&
      size.width <= rules.max_side && size.height <= rules.max_side &&
      base64.size() <= rules.max_bytes) {
    prepared.covered_height = size.height;
    prepared.pictures.push_back(
        {MediaTypeOf(bytes), std::string(base64), size.width, size.height, size.height});
    return prepared;
  }
  // The columns kept: all, unless halving still leaves the picture too wide.
  const int source_width = std::min(size.width, 2 * rules.max_side);
  // For example, with max_side 1568, a 4000-wide screenshot keeps 3136 columns and scales them to
  // 1568 (scale 0.5). A 1200-wide one keeps all 1200 at scale 1.
  const int out_width = std::min(source_width, rules.max_side);
  const double scale = static_cast<double>(out_width) / source_width;
  // The tile height in output rows is what max_tile_pixels allows at out_width, capped at max_side
  // and at least 1. For example, 1,150,000 pixels at 1568 columns gives 733 rows, which is 1466
  // source rows at scale 0.5.
  const int out_tile_height = static_cast<int>(std::max<long long>(
      1, std::min<long long>(rules.max_side, rules.max_tile_pixels / out_width)));
  const int source_tile_height = std::max(1, static_cast<int>(out_tile_height / scale));
  // Enough tiles to cover the height, rounded up, but no more than max_tiles and at least one. For
  // example, 5000 rows in tiles of 1466 give 4.
  const int tiles = std::min(std::max(1, rules.max_tiles),
                             (size.height + source_tile_height - 1) / source_tile_height);
  // With max_tiles 3, 3 × 1466 = 4398 rows are decoded. The rows below are left out, as
  // covered_height then shows.
  const long long rows = std::min<long long>(size.height, 1LL * tiles * source_tile_height);
  if (rows * size.width > MAX_DECODED_PIXELS)
    throw Error("The screenshot is too large to prepare (" + std::to_string(size.width) + " x " +
                std::to_string(size.height) + " px).");
  const Image top = DecodeTop(bytes, static_cast<int>(rows));
  prepared.tiled = true;
  for (int tile = 0; tile < tiles; ++tile) {
    const int y = tile * source_tile_height;
    // The last tile takes the remaining rows. With 4 tiles on 5000 rows, tile 3 starts at 4398 and
    // holds 602 rows, shrunk to 301.
    const int height = std::min(source_tile_height, top.height - y);
    if (height <= 0) break;
    Image part = Crop(top, y, source_width, height);
    const int out_height = std::max(1, static_cast<int>(height * scale));
    prepared.pictures.push_back(Encode(Shrink(part, out_width, out_height), rules.max_bytes));
    prepared.covered_height = prepared.pictures.back().source_bottom = y + height;
  }
  return prepared;
}

}  // namespace vantrel
