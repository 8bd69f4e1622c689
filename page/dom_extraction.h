// Snapshots of a live page: the DOM map from the page script, the page text,
// the viewport (and optionally full-page) screenshot and the scroll offsets.
// Runs on the command's event loop, one capture per page at a time.
#pragma once

#include "browser/page_session.h"
#include "page/page_data.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// The DOM script's result with integer ids (rootId, node_id, children), or
// after four failed evaluations the failure result (FailedDomResult, with
// the failure's text), with the failure logged. Never raises for a failing
// script; a missing script file does raise. Unpaired surrogates in the
// page's text arrive as U+FFFD.
// viewport_expansion: -1 counts the whole page as in the viewport, n >= 0
// widens the viewport by n pixels.
Task<ordered_json> ExtractDom(PageSession& page, int viewport_expansion = -1,
                              Log& log = Log::Silent());

// The snapshot of an empty page in a viewport of width x height CSS pixels,
// made without a browser: an empty map, no text, a white screenshot at one
// pixel per CSS pixel, the address "about:blank".
PageData BlankPageData(int width, int height);

// A PageData without timings and traffic. Screenshot failures propagate.
Task<PageData> ExtractContent(PageSession& page, bool full_page = true, int viewport_expansion = -1,
                              Log& log = Log::Silent());

}  // namespace vantrel
