// Red boxes over regions of the page for the length of one screenshot, so
// that step records show which element an action targeted.
#pragma once

#include <string>
#include <vector>

#include "browser/page_session.h"
#include "support/task.h"

namespace vantrel {

inline constexpr const char* HIGHLIGHT_SCRIPT = "highlight_overlays.js";
inline constexpr const char* HIGHLIGHT_OVERLAY_CLASS = "screenshot-highlight-overlay";

// A box in CSS pixels.
struct HighlightBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// Which coordinates the boxes are in: the viewport's (GetViewBox, the
// viewport box; the boxes stay fixed to the viewport however the page is
// scrolled) or the page's (calc_x / calc_y).
enum class BoxCoordinates { kViewport, kPage };

// The PNG screenshot (viewport, or whole page when full_page) in base64
// with the boxes drawn; the page holds no overlay afterwards. Page and
// screenshot errors propagate.
Task<std::string> HighlightAndScreenshot(PageSession& page,
                                         const std::vector<HighlightBox>& highlights,
                                         bool full_page = false,
                                         BoxCoordinates coordinates = BoxCoordinates::kViewport);

}  // namespace vantrel
