// What a site says about its own pages before any page is opened: its
// robots.txt and its sitemaps, fetched over HTTP with every read bounded in
// bytes, entries, files and time. Each step writes one line to the log with
// what it found, and a file that cannot be used is named with its reason and
// skipped: discovery goes on with the crawl.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "site/robots_rules.h"
#include "site/sitemap_reader.h"
#include "support/http_client.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

// How much of a robots.txt is read, as the big search crawlers do.
inline constexpr std::size_t ROBOTS_MAX_BYTES = 500 * 1024;
inline constexpr std::chrono::seconds SOURCE_TIMEOUT{30};

struct SitemapBounds {
  SitemapLimits file;                  // per sitemap file
  std::size_t max_files = 50;          // files fetched, indexes included
  std::size_t max_addresses = 100000;  // page addresses over all files
};

// Redirects followed when fetching, as the robots standard asks of crawlers.
inline constexpr int SOURCE_MAX_REDIRECTS = 5;

// Where the start page lands after its redirects (http://example.com/ may
// answer from https://www.example.com/); the address itself when it cannot
// be fetched, so that the crawl names the failure.
Task<std::string> LandingAddress(HttpClient& http, const std::string& start);

// origin/robots.txt. No file (an HTTP 4xx, a failed fetch, an HTML page
// instead of rules) gives no rules; a server error gives a rule that
// disallows everything, as the robots standard asks.
Task<RobotsRules> ReadRobots(HttpClient& http, const std::string& origin, Log& log);

struct SitemapAddresses {
  std::vector<std::string> addresses;  // the <loc> texts, as written, in file order
  bool cut = false;                    // a bound stopped the reading
};

// The page addresses of the sitemaps at urls (origin/sitemap.xml when
// urls is empty), with the sitemaps an index names read too, one level
// deep. A file is read at most once, so indexes that name each other end.
Task<SitemapAddresses> ReadSitemaps(HttpClient& http, std::vector<std::string> urls,
                                    const std::string& origin, const SitemapBounds& bounds,
                                    Log& log);

}  // namespace vantrel
