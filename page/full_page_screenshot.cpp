/*
 * Takes the full-page screenshot within fixed size limits. FullPageScreenshot reads the page size
 * from the viewport record, or measures it with a script when either number is missing. It asks
 * FullPageClip for the clip, logs when the clip is smaller than the page, and captures it; driver
 * failures are rethrown as DriverError keeping their name.
 */
#include "page/full_page_screenshot.h"

#include <algorithm>

#include "browser/driver/driver_error.h"

namespace vantrel {
namespace {

constexpr const char* PAGE_SIZE_SCRIPT =
    "() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]";

struct PageSize {
  int width = 0;
  int height = 0;
};

Task<PageSize> SizeOf(PageSession& page, const ordered_json& viewport) {
  const auto width = viewport.find("page_width");
  const auto height = viewport.find("page_height");
  if (width != viewport.end() && height != viewport.end() && width->is_number() &&
      height->is_number()) {
    co_return PageSize{width->get<int>(), height->get<int>()};
  }
  const json size = co_await page.scripts_world().Call(PAGE_SIZE_SCRIPT);
  co_return PageSize{size.at(0).get<int>(), size.at(1).get<int>()};
}

std::string Pixels(int count) { return std::to_string(count) + " px"; }

}  // namespace

driver::ScreenshotClip FullPageClip(int page_width, int page_height) {
  // Clamping to at least 1 keeps zero or negative sizes valid and stops the division below from
  // dividing by zero.
  const int width = std::clamp(page_width, 1, FULL_PAGE_MAX_SIDE);
  const long long rows_allowed = FULL_PAGE_MAX_PIXELS / width;
  // Example: 20000 x 30000 gives width 16384, rows_allowed 41943040 / 16384 = 2560 and height
  // 2560; 1280 x 50000 gives width 1280 and height 16384, since rows_allowed 32768 exceeds the
  // side limit.
  const int height = static_cast<int>(
      std::clamp<long long>(page_height, 1, std::min<long long>(FULL_PAGE_MAX_SIDE, rows_allowed)));
  return {0, 0, width, height};
}

Task<std::string> FullPageScreenshot(PageSession& page, const ordered_json& viewport, Log& log) {
  try {
    const PageSize size = co_await SizeOf(page, viewport);
    const driver::ScreenshotClip clip = FullPageClip(size.width, size.height);
    if (clip.width < size.width || clip.height < size.height) {
      std::string cut = "The full-page screenshot shows the top " + Pixels(clip.height) +
                        " of the page's " + Pixels(size.height);
      if (clip.width < size.width)
        cut += " and the left " + Pixels(clip.width) + " of its " + Pixels(size.width);
      log.Write(cut + ".");
    }
    co_return co_await page.Screenshot(true, clip);
  } catch (const driver::DriverError& failure) {
    // Kept a driver error, so that a time-out or a closed page is still known as one.
    throw driver::DriverError(failure.name(),
                              std::string("The full-page screenshot failed: ") + failure.what());
  }
}

}  // namespace vantrel
