// Site discovery: which pages of a site a site run checks. In order, each
// step said in the log with what it found: the site's robots.txt (its
// sitemaps, and its rules for us unless ignored), its sitemaps, then a
// breadth-first crawl of the links of the rendered pages, same origin only;
// then sampling by route (route_sampler.h). Bounded in pages opened
// (max_pages), link depth, sitemap files and addresses, and links read per
// page. The crawl follows links only: it never clicks or submits.
#pragma once

#include <string>
#include <vector>

#include "browser/browser_options.h"
#include "site/site_pages.h"
#include "support/log.h"
#include "support/progress.h"
#include "support/task.h"

namespace vantrel {

inline constexpr int DEFAULT_MAX_PAGES = 20;
inline constexpr int DEFAULT_MAX_DEPTH = 3;
inline constexpr int DEFAULT_PER_ROUTE = 2;
// The links of one page that are read; a page of ten thousand links is a
// list, not navigation, and its first ones stand for the rest.
inline constexpr std::size_t MAX_LINKS_PER_PAGE = 1000;
// The addresses a discovery keeps track of (sitemaps and links together).
inline constexpr std::size_t MAX_KNOWN_ADDRESSES = 100000;

struct DiscoveryOptions {
  std::string url;                    // the start page: an http or https address
  int max_pages = DEFAULT_MAX_PAGES;  // pages opened by the crawl, so also pages chosen
  int max_depth = DEFAULT_MAX_DEPTH;  // links followed from the start page
  std::vector<std::string> include;   // glob patterns on the path (path_glob.h)
  std::vector<std::string> exclude;
  bool ignore_robots = false;
  int per_route = DEFAULT_PER_ROUTE;  // pages chosen of each route group
};

// Runs discovery on browser's driver (browser.shared_driver, or one started
// for it) in a context of its own without video or profile. The start page
// is always opened, whatever the filters and robots rules say, since the user
// named it. Raises Error when the start address is no http or https address,
// or when no page at all could be read.
Task<SitePages> DiscoverSite(const DiscoveryOptions& options, BrowserOptions browser,
                             Progress& progress, Log& log);

}  // namespace vantrel
