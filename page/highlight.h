// Red boxes that show which element an action targeted: drawn on a
// screenshot already taken (the step records), or laid over the page for
// the length of one screenshot (the rule checks' pictures).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/page_session.h"
#include "page/page_data.h"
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

// The capture's viewport screenshot (base64 PNG) with box drawn on it in
// C++ as the overlays draw it: a 3 CSS px red border inside the box. box is
// in the capture's viewport coordinates (GetViewBox); none frames the whole
// picture. The capture's device pixel ratio turns CSS pixels into the
// picture's. Raises Error when the capture holds no decodable picture.
std::string DrawHighlight(const PageData& capture, const std::optional<HighlightBox>& box);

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
