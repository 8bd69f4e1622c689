/*
 * Marks boxes on a screenshot in two ways. DrawHighlight decodes a capture's stored screenshot and
 * paints a red frame into its pixels, scaling CSS pixels by the capture's device pixel ratio.
 * HighlightAndScreenshot instead draws overlays in the live page with the highlight script, waits
 * one frame, takes a fresh screenshot and removes the overlays afterwards.
 */
#include "page/highlight.h"

#include <algorithm>
#include <cmath>

#include "page/page_script.h"
#include "support/base64.h"
#include "support/cleanup.h"
#include "support/errors.h"
#include "support/image.h"

namespace vantrel {
namespace {

// The overlay's border width, in CSS pixels.
constexpr double HIGHLIGHT_BORDER = 3;
constexpr unsigned char HIGHLIGHT_RGB[3] = {255, 0, 0};

constexpr const char* NEXT_FRAME_SCRIPT =
    "() => new Promise((resolve) => requestAnimationFrame(() => resolve(true)))";
constexpr const char* REMOVE_OVERLAYS_SCRIPT =
    "(overlays) => { for (const o of overlays) if (o.parentNode) o.parentNode.removeChild(o); }";

double DevicePixelRatio(const PageData& capture) {
  // A missing viewport or a missing, non-numeric or non-positive ratio counts as 1.
  if (!capture.viewport) return 1;
  const auto ratio = capture.viewport->find("device_pixel_ratio");
  return ratio != capture.viewport->end() && ratio->is_number() && ratio->get<double>() > 0
             ? ratio->get<double>()
             : 1;
}

// Paints the pixels of [left, right) x [top, bottom), clipped to the image, red.
void Fill(Image& image, int left, int top, int right, int bottom) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, image.width);
  bottom = std::min(bottom, image.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      // Pixels are row-major with channels bytes each; a fourth channel is set opaque.
      unsigned char* pixel =
          &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
      std::copy(std::begin(HIGHLIGHT_RGB), std::end(HIGHLIGHT_RGB), pixel);
      if (image.channels == 4) pixel[3] = 255;
    }
  }
}

}  // namespace

std::string DrawHighlight(const PageData& capture, const std::optional<HighlightBox>& box) {
  const std::optional<std::string> screenshot = NonEmptyScreenshot(capture.screenshot);
  if (!screenshot) throw Error("The capture holds no screenshot to highlight on.");
  Image image = Base64ToImage(*screenshot);
  if (image.channels < 3) throw Error("The screenshot to highlight on is not in colour.");
  const double scale = DevicePixelRatio(capture);
  // Example: ratio 2 and a box at x 10, y 20, width 100, height 50 give left 20, top 40, right
  // 220, bottom 140 and a 6-pixel border; without a box the frame runs along the image's edges.
  const int left = box ? static_cast<int>(std::lround(box->x * scale)) : 0;
  const int top = box ? static_cast<int>(std::lround(box->y * scale)) : 0;
  const int right =
      box ? static_cast<int>(std::lround((box->x + box->width) * scale)) : image.width;
  const int bottom =
      box ? static_cast<int>(std::lround((box->y + box->height) * scale)) : image.height;
  // The border lies inside the box (border-box sizing), as wide as the box allows.
  const int border = std::max(1, static_cast<int>(std::lround(HIGHLIGHT_BORDER * scale)));
  // The four bands are top, bottom, left and right, each capped at the box, so a box thinner than
  // twice the border fills solid.
  Fill(image, left, top, right, std::min(top + border, bottom));
  Fill(image, left, std::max(bottom - border, top), right, bottom);
  Fill(image, left, top, std::min(left + border, right), bottom);
  Fill(image, std::max(right - border, left), top, right, bottom);
  return Base64Encode(EncodePng(image));
}

Task<std::string> HighlightAndScreenshot(PageSession& page,
                                         const std::vector<HighlightBox>& highlights,
                                         bool full_page, BoxCoordinates coordinates) {
  json boxes = json::array();
  for (const auto& box : highlights) {
    boxes.push_back({{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}});
  }
  // Tells the script whether the boxes are in viewport coordinates.
  const json argument = {{"boxes", std::move(boxes)},
                         {"fixed", coordinates == BoxCoordinates::kViewport}};
  driver::JsHandle overlays = co_await page.EvaluateHandle(PageScript(HIGHLIGHT_SCRIPT), argument);

  // The overlays go also when the screenshot failed, so the page is left as found.
  co_return co_await Finally(
      [&]() -> Task<std::string> {
        // Waiting one animation frame lets the overlays be painted before the screenshot.
        co_await page.Evaluate(NEXT_FRAME_SCRIPT);
        co_return co_await page.Screenshot(full_page);
      },
      [&]() -> Task<void> {
        co_await overlays.Evaluate(REMOVE_OVERLAYS_SCRIPT);
        co_await overlays.Dispose();
      });
}

}  // namespace vantrel
