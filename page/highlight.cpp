#include "page/highlight.h"

#include "page/page_script.h"
#include "support/cleanup.h"

namespace vantrel {
namespace {

constexpr const char* NEXT_FRAME_SCRIPT =
    "() => new Promise((resolve) => requestAnimationFrame(() => resolve(true)))";
constexpr const char* REMOVE_OVERLAYS_SCRIPT =
    "(overlays) => { for (const o of overlays) if (o.parentNode) o.parentNode.removeChild(o); }";

}  // namespace

Task<std::string> HighlightAndScreenshot(PageSession& page,
                                         const std::vector<HighlightBox>& highlights,
                                         bool full_page, BoxCoordinates coordinates) {
  json boxes = json::array();
  for (const auto& box : highlights) {
    boxes.push_back({{"x", box.x}, {"y", box.y}, {"width", box.width}, {"height", box.height}});
  }
  const json argument = {{"boxes", std::move(boxes)},
                         {"fixed", coordinates == BoxCoordinates::kViewport}};
  driver::JsHandle overlays = co_await page.EvaluateHandle(PageScript(HIGHLIGHT_SCRIPT), argument);

  // The overlays go also when the screenshot failed, so the page is left as found.
  co_return co_await Finally(
      [&]() -> Task<std::string> {
        co_await page.Evaluate(NEXT_FRAME_SCRIPT);
        co_return co_await page.Screenshot(full_page);
      },
      [&]() -> Task<void> {
        co_await overlays.Evaluate(REMOVE_OVERLAYS_SCRIPT);
        co_await overlays.Dispose();
      });
}

}  // namespace vantrel
