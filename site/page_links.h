// One page of a crawl, read in the browser: where the navigation ended (its
// address after redirects, its HTTP status and content type), the page's
// <link rel=canonical> and the links of its anchors, taken from the DOM map
// of the rendered page. Reading only navigates and reads: it never clicks,
// types or submits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "browser/page_session.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

struct PageLinks {
  std::string final_url;  // the browser's address once the page loaded
  std::optional<int> status;
  std::string content_type;              // the document's, as the browser took it
  std::optional<std::string> canonical;  // resolved, as the page gives it
  std::vector<std::string> hrefs;        // anchors' href values as written, in DOM order
};

// Navigates page to url and reads it. A navigation the browser refuses (an
// unreachable host, a redirect loop) raises Error with the browser's reason.
Task<PageLinks> ReadPageLinks(PageSession& page, const std::string& url, Log& log);

}  // namespace vantrel
