// Where the full-page picture of a page of a given size is cut.
#include <gtest/gtest.h>

#include "page/full_page_screenshot.h"

namespace vantrel {
namespace {

TEST(FullPageClipTest, APageBeyondTheLimitsIsTakenFromItsTopLeftCorner) {
  struct Case {
    int page_width, page_height;
    int width, height;
  };
  const Case cases[] = {
      {1280, 720, 1280, 720},       // within the limits: all of it
      {1280, 16384, 1280, 16384},   // exactly the tallest
      {1280, 200000, 1280, 16384},  // the top of a tall page
      {2560, 200000, 2560, 16384},  // at the pixel limit
      {5120, 200000, 5120, 8192},   // wider: shorter, within the pixels
      {30000, 30000, 16384, 2560},  // both sides beyond
      {0, 0, 1, 1},                 // an empty page still has a pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page_width) + " x " + std::to_string(c.page_height));
    const driver::ScreenshotClip clip = FullPageClip(c.page_width, c.page_height);
    EXPECT_EQ(clip.x, 0);
    EXPECT_EQ(clip.y, 0);
    EXPECT_EQ(clip.width, c.width);
    EXPECT_EQ(clip.height, c.height);
    EXPECT_LE(1LL * clip.width * clip.height, FULL_PAGE_MAX_PIXELS);
  }
}

}  // namespace
}  // namespace vantrel
