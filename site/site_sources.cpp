/*
 * Fetches what a site publishes about its own pages: where the start address lands, its robots.txt
 * rules and its sitemap addresses. Every request goes through Fetch, with the same timeouts and
 * redirect limit and a byte cap chosen by each caller. A failed fetch becomes a log line and a
 * fallback (the start address, no rules, a skipped file) rather than an error. The one exception
 * is a robots.txt server error, which yields a rule disallowing "/". ReadSitemaps works through a
 * queue of sitemap files, expanding indexes one level deep, reading each URL once, and stopping at
 * the file and address bounds.
 */
#include "site/site_sources.h"

#include <deque>
#include <set>
#include <utility>

#include "site/page_address.h"
#include "support/text.h"

namespace vantrel {
namespace {

std::string HeaderOf(const HttpResponse& response, std::string_view name) {
  for (const HttpHeader& header : response.headers)
    if (AsciiLower(header.name) == name) return AsciiLower(header.value);
  return "";
}

bool LooksLikeHtml(const HttpResponse& response) {
  if (HeaderOf(response, "content-type").starts_with("text/html")) return true;
  // Failing the content type, the first non-whitespace byte decides. A blank or empty body is not
  // taken as HTML.
  const auto first = response.body.find_first_not_of(" \t\r\n");
  return first != std::string::npos && response.body[first] == '<';
}

// Whole units by integer division: 1536 bytes give "1 KB".
std::string Kilobytes(std::size_t bytes) { return std::to_string(bytes / 1024) + " KB"; }
std::string Megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

Task<HttpResponse> Fetch(HttpClient& http, const std::string& url, std::size_t body_limit) {
  // Any HttpError raised by Send reaches the caller; each caller decides what a failed fetch
  // means.
  co_return co_await http.Send({.method = "GET",
                                .url = url,
                                .headers = {},
                                .body = {},
                                .timeout = SOURCE_TIMEOUT,
                                .connect_timeout = SOURCE_TIMEOUT,
                                .body_limit = body_limit,
                                .max_redirects = SOURCE_MAX_REDIRECTS});
}

struct SitemapFile {
  std::string url;
  bool from_index = false;
};

}  // namespace

Task<std::string> LandingAddress(HttpClient& http, const std::string& start) {
  try {
    // Where it lands is all that is needed of the page.
    const HttpResponse response = co_await Fetch(http, start, 1);
    // When the landed address cannot be normalised, the start address is returned instead, as it
    // is after a failed fetch.
    if (const auto landed = NormalisedAddress(response.url)) co_return *landed;
  } catch (const HttpError&) {
  }
  co_return start;
}

Task<RobotsRules> ReadRobots(HttpClient& http, const std::string& origin, Log& log) {
  const std::string url = origin + "/robots.txt";
  HttpResponse response;
  try {
    response = co_await Fetch(http, url, ROBOTS_MAX_BYTES);
  } catch (const HttpError& failure) {
    log.Write("robots.txt: could not be read (" + std::string(failure.what()) + "); no rules.");
    co_return RobotsRules{};
  }
  // Any 5xx status gives one rule disallowing "/", unlike the empty rule set every other failure
  // gives.
  if (response.status >= 500) {
    log.Write("robots.txt: the site answered HTTP " + std::to_string(response.status) +
              ", so no page but the start page is visited (the robots standard's rule; "
              "--ignore-robots crawls anyway).");
    co_return RobotsRules{.sitemaps = {}, .rules = {{.allow = false, .pattern = "/"}}};
  }
  if (response.status != 200) {
    log.Write("robots.txt: none (HTTP " + std::to_string(response.status) + "); no rules.");
    co_return RobotsRules{};
  }
  // A 200 answer that is an HTML page (such as a catch-all page) is treated as having no
  // robots.txt.
  if (LooksLikeHtml(response)) {
    log.Write("robots.txt: the site answers with an HTML page, not robots rules; no rules.");
    co_return RobotsRules{};
  }
  RobotsRules robots = ParseRobots(response.body);
  std::string line = "robots.txt: " + std::to_string(robots.rules.size()) + " rule(s) for us, " +
                     std::to_string(robots.sitemaps.size()) + " sitemap(s) named";
  // A body cut at ROBOTS_MAX_BYTES is still parsed; only its start was read.
  if (response.body_cut)
    line += " (larger than " + Kilobytes(ROBOTS_MAX_BYTES) + ": its start read)";
  log.Write(line + ".");
  co_return robots;
}

Task<SitemapAddresses> ReadSitemaps(HttpClient& http, std::vector<std::string> urls,
                                    const std::string& origin, const SitemapBounds& bounds,
                                    Log& log) {
  const bool named = !urls.empty();
  // named records whether the caller gave sitemaps. A missing default sitemap.xml is logged as no
  // sitemap rather than as a skipped file.
  if (!named) urls.push_back(origin + "/sitemap.xml");
  std::deque<SitemapFile> queue;
  for (std::string& url : urls) queue.push_back({std::move(url), false});
  std::set<std::string> seen;
  SitemapAddresses found;
  std::size_t fetched = 0;
  while (!queue.empty()) {
    SitemapFile file = std::move(queue.front());
    queue.pop_front();
    const std::string name = "Sitemap " + file.url;
    // Duplicates are found by exact URL text and are dropped before they count towards max_files.
    if (!seen.insert(file.url).second) {
      log.Write(name + ": already read (the indexes name it again); skipped.");
      continue;
    }
    // Checked before each fetch, so at most max_files files are fetched. Once the addresses are
    // full, the rest of the queue is reported as cut.
    if (fetched == bounds.max_files || found.addresses.size() >= bounds.max_addresses) {
      found.cut = true;
      log.Write(name + " and " + std::to_string(queue.size()) + " more: not read (at most " +
                std::to_string(bounds.max_files) + " sitemap files and " +
                std::to_string(bounds.max_addresses) + " addresses are read).");
      break;
    }
    ++fetched;
    HttpResponse response;
    try {
      response = co_await Fetch(http, file.url, bounds.file.max_bytes);
    } catch (const HttpError& failure) {
      log.Write(name + ": could not be read (" + std::string(failure.what()) + "); skipped.");
      continue;
    }
    if (response.status != 200) {
      // Only the default sitemap.xml guessed from the origin gets the gentler "no sitemap"
      // wording; named and index-listed files report a skip.
      log.Write(named || file.from_index
                    ? name + ": HTTP " + std::to_string(response.status) + "; skipped."
                    : "No sitemap at " + file.url + " (HTTP " + std::to_string(response.status) +
                          ").");
      continue;
    }
    Sitemap sitemap;
    try {
      sitemap = ReadSitemap(response.body, response.body_cut, bounds.file);
    } catch (const SitemapError& failure) {
      log.Write(name + ": " + failure.what() + "; skipped.");
      continue;
    }
    std::string cut;
    if (sitemap.cut)
      cut = " (cut at " + Megabytes(bounds.file.max_bytes) + " or " +
            std::to_string(bounds.file.max_entries) + " entries: the entries before the cut read)";
    if (sitemap.kind == Sitemap::Kind::kIndex) {
      // A nested index is not followed, which keeps the walk one level deep.
      if (file.from_index) {
        log.Write(name + ": an index inside an index; not read (indexes are read one level deep).");
        continue;
      }
      log.Write(name + ": an index of " + std::to_string(sitemap.locations.size()) + " sitemap(s)" +
                cut + ".");
      // The listed sitemaps go to the back of the queue, marked as coming from an index, so they
      // are read after the files already queued.
      for (std::string& location : sitemap.locations) queue.push_back({std::move(location), true});
      continue;
    }
    // This cannot underflow: the check above stops the loop once the addresses reach
    // max_addresses. For example, with a bound of 100000, 99990 addresses found and 50 in this
    // file, 10 are kept and the result is marked cut.
    const std::size_t room = bounds.max_addresses - found.addresses.size();
    if (sitemap.locations.size() > room) {
      sitemap.locations.resize(room);
      sitemap.cut = found.cut = true;
    }
    // A file cut by its own byte or entry bounds also marks the whole result as cut.
    found.cut = found.cut || sitemap.cut;
    log.Write(name + ": " + std::to_string(sitemap.locations.size()) + " address(es)" + cut + ".");
    for (std::string& location : sitemap.locations) found.addresses.push_back(std::move(location));
  }
  co_return found;
}

}  // namespace vantrel
