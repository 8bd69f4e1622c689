// The full-page picture of a capture, at the cost of what is used of it:
// the AI pictures take its top tiles (support/screenshot_tiles) and the
// report shows it in one column, so a page beyond FULL_PAGE_MAX_SIDE on a
// side, or beyond FULL_PAGE_MAX_PIXELS in all, is taken by clip from its
// top-left corner, with one log line saying where it was cut. A whole
// 200,000 px page costs Chromium tens of seconds to paint (and a page
// 30,000 px on each side can crash it) for rows nobody looks at.
#pragma once

#include <string>

#include "browser/page_session.h"
#include "support/json.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// Chromium's largest texture side, and the height beyond which Lighthouse
// keeps only the top of a full-page screenshot.
inline constexpr int FULL_PAGE_MAX_SIDE = 16384;
// Pixels of the picture at most (4 bytes each while the browser encodes it).
inline constexpr long long FULL_PAGE_MAX_PIXELS = 16384LL * 2560;

// The part of a page of that size the picture shows: all of it within the
// limits, else its top-left corner at full width up to FULL_PAGE_MAX_SIDE
// and as tall as the limits allow.
driver::ScreenshotClip FullPageClip(int page_width, int page_height);

// The PNG (base64) of the page, cut as FullPageClip says. `viewport` is the
// DOM map's record of the page (page_width, page_height); without it the
// page is measured. A failure raises Error naming this step and the
// browser's reason.
Task<std::string> FullPageScreenshot(PageSession& page, const ordered_json& viewport,
                                     Log& log = Log::Silent());

}  // namespace vantrel
