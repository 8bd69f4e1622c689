// Screenshots made fit for an AI service: a picture within the service's
// limits goes as it is; a taller one becomes tiles of the page's width cut
// from the top, each within the side, pixel and byte limits, as PNG or JPEG
// (whichever is smaller), never scaled below half. Only the rows the tiles
// show are decoded, so a page of any height costs the same.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct TileRules {
  int max_side = 8000;                  // of one picture, either side
  long long max_tile_pixels = 1150000;  // width x height of one picture
  std::size_t max_bytes = 5000000;      // of one picture's base64 text
  int max_tiles = 4;                    // at least 1
};

struct PreparedPicture {
  std::string media_type;
  std::string base64;
  int width = 0;
  int height = 0;
  int source_bottom = 0;  // the screenshot's row just below what the picture shows
};

struct PreparedScreenshot {
  std::vector<PreparedPicture> pictures;
  int width = 0;  // of the screenshot
  int height = 0;
  int covered_height = 0;  // the screenshot's rows that the pictures show
  bool tiled = false;      // false: the one picture is the screenshot as it came
};

// base64 is the screenshot as it came (PNG or JPEG). Raises Error for text
// that is not base64, bytes that are not an image and an image without pixels.
PreparedScreenshot PrepareScreenshot(std::string_view base64, const TileRules& rules);

}  // namespace vantrel
