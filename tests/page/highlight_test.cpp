// The highlight drawn on a screenshot already taken: where the red border
// lands in the picture's pixels for boxes in CSS pixels, at device pixel
// ratios 1 and 2, clipped at the picture's edges, and the whole-picture frame.
#include "page/highlight.h"

#include <gtest/gtest.h>

#include "support/base64.h"
#include "support/errors.h"
#include "support/image.h"

namespace vantrel {
namespace {

constexpr std::array<int, 3> RED = {255, 0, 0};
constexpr std::array<int, 3> WHITE = {255, 255, 255};

// A white capture of a viewport of width x height CSS pixels at ratio.
PageData WhiteCapture(int width, int height, double ratio) {
  const int w = static_cast<int>(width * ratio);
  const int h = static_cast<int>(height * ratio);
  PageData capture;
  capture.screenshot = Base64Encode(
      EncodePng({w, h, 4, std::vector<unsigned char>(static_cast<std::size_t>(w) * h * 4, 255)}));
  capture.viewport = {{"width", width}, {"height", height}, {"device_pixel_ratio", ratio}};
  return capture;
}

std::array<int, 3> PixelAt(const Image& image, int x, int y) {
  const auto* pixel =
      &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(HighlightTest, TheBorderLiesInsideTheBoxInThePicturesPixels) {
  struct Case {
    const char* name;
    double ratio;
    std::optional<HighlightBox> box;
    std::vector<std::pair<int, int>> red;    // picture pixels
    std::vector<std::pair<int, int>> white;  // picture pixels
  };
  const std::vector<Case> cases = {
      {"ratio 1: a 3 px border from the box's edge inward",
       1,
       HighlightBox{100, 50, 200, 80},
       {{100, 50}, {102, 52}, {299, 129}, {297, 90}, {200, 127}},
       {{99, 50}, {103, 53}, {200, 90}, {300, 129}, {200, 130}}},
      {"ratio 2: the box and its border scale with the picture",
       2,
       HighlightBox{100, 50, 200, 80},
       {{200, 100}, {205, 105}, {599, 259}, {594, 180}},
       {{199, 100}, {206, 106}, {400, 180}, {600, 259}, {100, 50}}},
      {"a box past the picture's edge is cut there",
       1,
       HighlightBox{600, 300, 100, 100},
       {{600, 300}, {602, 350}, {639, 300}, {620, 302}},
       {{603, 350}, {639, 350}, {599, 300}}},
      {"no box frames the whole picture",
       1,
       std::nullopt,
       {{0, 0}, {2, 200}, {639, 359}, {637, 100}, {300, 357}},
       {{3, 200}, {320, 180}, {636, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image drawn = Base64ToImage(DrawHighlight(WhiteCapture(640, 360, c.ratio), c.box));
    EXPECT_EQ(drawn.width, static_cast<int>(640 * c.ratio));
    for (const auto& [x, y] : c.red) EXPECT_EQ(PixelAt(drawn, x, y), RED) << x << "," << y;
    for (const auto& [x, y] : c.white) EXPECT_EQ(PixelAt(drawn, x, y), WHITE) << x << "," << y;
  }
}

TEST(HighlightTest, ACaptureWithoutAPictureIsRefused) {
  PageData capture = WhiteCapture(10, 10, 1);
  capture.screenshot = "";
  EXPECT_THROW(DrawHighlight(capture, std::nullopt), Error);
}

}  // namespace
}  // namespace vantrel
