/*
 * Chooses which pages of a site are checked. ReadSources settles the site from the start page's
 * landing address, reads robots.txt and the sitemaps, and seeds the queue. Crawl opens queued
 * pages breadth-first in a fresh browser context and offers each page's links back with one more
 * depth. Offer is the only way into known_ and the queue; what it refuses is counted in the
 * Skipped fields. The RouteSampler counts each accepted address by route, decides which visited
 * pages are chosen, and yields the result logged at the end.
 */
#include "site/discovery.h"

#include <boost/asio/this_coro.hpp>
#include <boost/url/parse.hpp>
#include <deque>
#include <set>

#include "browser/browser_session.h"
#include "browser/phase_driver.h"
#include "site/page_address.h"
#include "site/page_links.h"
#include "site/path_glob.h"
#include "site/robots_rules.h"
#include "site/route_sampler.h"
#include "site/site_sources.h"
#include "support/errors.h"
#include "support/http_client.h"

namespace vantrel {
namespace {

// "mailto:" of "mailto:a@b.c"; empty for a relative link.
std::string SchemeOfLink(const std::string& href) {
  // Parsing as a URI reference accepts relative links, which have no scheme; an unparseable href
  // also gives the empty string.
  const auto reference = boost::urls::parse_uri_reference(href);
  return reference && reference->has_scheme() ? std::string(reference->scheme()) + ":" : "";
}

// What the crawl skipped, counted, with one example each, for the closing lines.
struct Skipped {
  std::size_t count = 0;
  std::string example;
  void Add(const std::string& address) {
    // Only the first address is kept as the example; later ones only raise the count.
    if (count++ == 0) example = address;
  }
  // With count 3 and what "x", this gives "3 x (for example <first address>)". It is only called
  // when count is above zero, so the example is set.
  std::string Line(const std::string& what) const {
    return std::to_string(count) + " " + what + " (for example " + example + ")";
  }
};

// Link distance from the start page: the start is 0 and sitemap entries are 1.
struct QueuedPage {
  std::string address;
  int depth = 0;
};

class Discovery {
 public:
  // options_ is held by reference, so the options must outlive the Discovery.
  Discovery(const DiscoveryOptions& options, std::string start, Progress& progress, Log& log)
      : options_(options),
        start_(std::move(start)),
        origin_(OriginOf(start_)),
        progress_(progress),
        log_(log),
        sampler_(options.per_route) {}

  // Sources must be read before the crawl because they seed the queue; the sampler's result is
  // taken only after the crawl has finished.
  Task<SitePages> Run(BrowserOptions browser) {
    log_.Write("Discovering the pages of " + origin_ + " from " + start_ + " (at most " +
               std::to_string(options_.max_pages) + " pages, " +
               std::to_string(options_.max_depth) + " links deep, " +
               std::to_string(options_.per_route) + " per route).");
    progress_.Activity("reading robots.txt and the sitemaps");
    co_await ReadSources();
    co_await Crawl(std::move(browser));
    SayWhatWasSkipped();
    SitePages pages = sampler_.Result(origin_);
    SayRoutes(pages);
    if (pages.pages.empty())
      throw Error("No page of " + origin_ + " could be read: discovery found nothing to check.");
    co_return pages;
  }

 private:
  Task<void> ReadSources() {
    const std::unique_ptr<HttpClient> http = MakeCurlHttpClient(co_await asio::this_coro::executor);
    // The site is the one the start page answers from.
    const std::string landed = co_await LandingAddress(*http, start_);
    // A redirect to another origin moves both start_ and origin_, so every later origin check in
    // Offer and Visit is against the site that actually answered.
    if (OriginOf(landed) != origin_) {
      log_.Write("The start page " + start_ + " redirects to " + landed + ": discovering " +
                 OriginOf(landed) + ".");
      start_ = landed;
      origin_ = OriginOf(landed);
    }
    RobotsRules robots = co_await ReadRobots(*http, origin_, log_);
    // When robots.txt is ignored, robots_ keeps no rules, but the sitemaps that robots.txt names
    // are still read.
    if (options_.ignore_robots) {
      if (!robots.rules.empty()) log_.Write("robots.txt: its rules are ignored (--ignore-robots).");
    } else {
      robots_.rules = std::move(robots.rules);
    }
    // Offered first with depth 0, so it heads the queue; Offer exempts it from the filters and
    // robots rules.
    Offer(start_, 0);
    const SitemapAddresses sitemaps =
        co_await ReadSitemaps(*http, std::move(robots.sitemaps), origin_, {}, log_);
    // The size is taken before the sitemaps, so the logged number counts only newly accepted
    // addresses, not duplicates or refused ones.
    const std::size_t known = known_.size();
    for (const std::string& location : sitemaps.addresses) {
      if (const auto address = NormalisedAddress(location))
        Offer(*address, 1);
      else
        unreadable_.Add(location);
    }
    if (!sitemaps.addresses.empty())
      log_.Write("Sitemaps: " + std::to_string(known_.size() - known) + " page address(es) of " +
                 origin_ + " to consider.");
  }

  // Takes a normalised address into the crawl when it is a page of the
  // site that the filters and rules let in; counts it in its route group.
  void Offer(const std::string& address, int depth) {
    // Duplicates are ignored without being counted as skipped.
    if (known_.contains(address)) return;
    const bool is_start = address == start_;
    if (OriginOf(address) != origin_) return other_origin_.Add(address);
    if (!is_start && !PassesFilters(PathOf(address), options_.include, options_.exclude))
      return filtered_.Add(address);
    if (!is_start && !robots_.Allows(PathAndQueryOf(address))) return disallowed_.Add(address);
    // The bound is checked last, so over_bound_ counts only addresses that passed the origin,
    // filter and robots checks.
    if (known_.size() >= MAX_KNOWN_ADDRESSES) return over_bound_.Add(address);
    known_.insert(address);
    // Each accepted address is counted in its route group at once, including ones never opened;
    // Forget later removes those that turn out not to be pages.
    sampler_.Count(address);
    queue_.push_back({address, depth});
  }

  Task<void> Crawl(BrowserOptions browser) {
    // Video and profile are cleared whatever the caller passed.
    browser.disable_video = true;
    browser.record_video_path.reset();
    // A fresh context: a crawl must leave the user's profile as it was.
    browser.user_data_path.reset();
    // A caller's shared driver is reused; otherwise WithPhaseDriver provides one for the crawl.
    if (browser.shared_driver) {
      co_await CrawlIn(browser);
    } else {
      co_await WithPhaseDriver(browser, log_, [&]() -> Task<void> { co_await CrawlIn(browser); });
    }
  }

  Task<void> CrawlIn(const BrowserOptions& browser) {
    co_await WithBrowserSession([&](BrowserSession& session) -> Task<void> {
      co_await session.CreateContext(browser);
      progress_.BeginSteps("page", options_.max_pages);
      int opened = 0;
      // The deque is consumed from the front, which makes the crawl breadth-first. Only visited
      // pages count toward max_pages; skipped entries do not.
      while (!queue_.empty() && opened < options_.max_pages) {
        const QueuedPage next = std::move(queue_.front());
        queue_.pop_front();
        // A page reached before by a redirect, or one of a full group (counted there).
        if (chosen_.contains(next.address) || sampler_.IsFull(next.address)) continue;
        // Sitemap pages count as one link away from the start page.
        if (next.depth > options_.max_depth) {
          // Links are only offered from pages below max_depth, so only sitemap entries land here:
          // with max_depth 0, each sitemap address (depth 1) is counted as too deep.
          too_deep_.Add(next.address);
          continue;
        }
        // Counts every visit, including pages that turn out to be errors or not HTML.
        ++opened;
        progress_.StepStarted(next.address);
        // A page of its own for each visit: a navigation that failed can
        // still be under way, and would cut the next one short.
        const std::shared_ptr<PageSession> page = co_await session.NewPage();
        co_await Visit(*page, next);
        // Both the browser page and the page session are closed before the next visit.
        co_await page->page().Close();
        page->Close();
        progress_.StepDone();
      }
      if (!queue_.empty()) {
        std::size_t waiting = 0;
        // Entries whose route group is already full would be skipped anyway, so only the others
        // are reported as not opened.
        for (const QueuedPage& queued : queue_) waiting += sampler_.IsFull(queued.address) ? 0 : 1;
        if (waiting > 0)
          log_.Write("Crawl: stopped at --max-pages " + std::to_string(options_.max_pages) + "; " +
                     std::to_string(waiting) + " address(es) not opened.");
      }
    });
  }

  Task<void> Visit(PageSession& page, const QueuedPage& queued) {
    const std::string& address = queued.address;
    PageLinks links;
    try {
      // Only Error is turned into a skipped page; any other exception ends the crawl.
      links = co_await ReadPageLinks(page, address, log_);
    } catch (const Error& failure) {
      co_return NotAPage(address, failure.what());
    }
    if (links.status && *links.status >= 400)
      co_return NotAPage(address, "HTTP " + std::to_string(*links.status) + "; not checked");
    // The address the browser ended on must normalise and stay on the site, or the page is
    // dropped.
    const std::optional<std::string> landed = NormalisedAddress(links.final_url);
    if (!landed || OriginOf(*landed) != origin_)
      co_return NotAPage(address,
                         "redirects off the site to " + links.final_url + "; not followed");
    if (links.content_type != "text/html" && links.content_type != "application/xhtml+xml")
      co_return NotAPage(address, "not an HTML page (" + links.content_type + "); not checked");

    std::string identity = *landed;
    std::string how = identity == address ? "" : " (redirected to " + identity + ")";
    // A canonical address replaces the landed one only when it normalises, is on the same origin
    // and differs.
    if (links.canonical) {
      const std::optional<std::string> canonical = NormalisedAddress(*links.canonical);
      if (canonical && OriginOf(*canonical) == origin_ && *canonical != identity) {
        identity = *canonical;
        how = " (canonical address " + identity + ")";
      }
    }
    // When the page's identity differs from its queued address, the queued address is dropped from
    // its route count so the page counts once. A page already chosen under that identity is not
    // taken again, and the identity is marked known so a later link to it is ignored.
    if (identity != address) {
      sampler_.Forget(address);
      if (chosen_.contains(identity)) {
        log_.Write("  " + address + ": the same page as " + identity + how + "; kept once.");
        co_return;
      }
      known_.insert(identity);
    }
    // The start page is opened for its links even where the filters leave it out.
    const bool wanted = PassesFilters(PathOf(identity), options_.include, options_.exclude);
    std::string line;
    if (!wanted) {
      sampler_.Forget(identity);
      line = "  " + address + how + ": left out by --include / --exclude";
    } else if (sampler_.Choose(identity)) {
      chosen_.insert(identity);
      line = "  page " + std::to_string(chosen_.size()) + ": " + address + how;
    } else {
      log_.Write("  " + address + how + ": its route already has " +
                 std::to_string(options_.per_route) + " page(s); not checked.");
      co_return;
    }
    // For example, a page with 1500 links has only its first 1000 offered.
    const std::size_t read = std::min(links.hrefs.size(), MAX_LINKS_PER_PAGE);
    line += ", " + std::to_string(links.hrefs.size()) + " link(s)";
    if (read < links.hrefs.size()) line += ", the first " + std::to_string(read) + " read";
    if (queued.depth >= options_.max_depth) line += ", not followed (--max-depth)";
    log_.Write(line + ".");
    // A page at max_depth is still chosen, but its links are not offered.
    if (queued.depth >= options_.max_depth) co_return;
    // Relative links are read against the address the page has in the browser.
    for (std::size_t i = 0; i < read; ++i) OfferLink(*landed, links.hrefs[i], queued.depth + 1);
  }

  // ResolvedLink yields only normalised http or https addresses; the rest are counted by scheme,
  // each example cut to 60 characters.
  void OfferLink(const std::string& base, const std::string& href, int depth) {
    if (const std::optional<std::string> address = ResolvedLink(base, href))
      return Offer(*address, depth);
    const std::string scheme = SchemeOfLink(href);
    if (!scheme.empty() && scheme != "http:" && scheme != "https:")
      other_scheme_.Add(href.substr(0, 60));
    else
      unreadable_.Add(href.substr(0, 60));
  }

  void NotAPage(const std::string& address, const std::string& reason) {
    // Removes the address from its route count so that pages which could not be checked do not
    // inflate pages_found.
    sampler_.Forget(address);
    log_.Write("  " + address + ": " + reason + ".");
  }

  void SayWhatWasSkipped() const {
    const std::pair<const Skipped*, const char*> skipped[] = {
        {&other_origin_, "link(s) to other sites not followed"},
        {&other_scheme_, "link(s) of other schemes (mailto:, tel:, javascript:, ...) skipped"},
        {&unreadable_, "unreadable address(es) skipped"},
        {&disallowed_, "address(es) disallowed by robots.txt (--ignore-robots opens them)"},
        {&filtered_, "address(es) left out by --include / --exclude"},
        {&over_bound_, "address(es) over the bound of addresses a discovery keeps"},
        {&too_deep_, "sitemap address(es) deeper than --max-depth not opened"},
    };
    // Only nonzero counters are logged, in the fixed order of the table above.
    for (const auto& [counted, what] : skipped)
      if (counted->count > 0) log_.Write("Crawl: " + counted->Line(what) + ".");
  }

  void SayRoutes(const SitePages& pages) const {
    log_.Write("Routes: " + std::to_string(pages.routes.size()) + " group(s), " +
               std::to_string(pages.pages.size()) + " page(s) chosen.");
    for (const RouteGroup& group : pages.routes) {
      log_.Write("  " + group.route + ": stands for " + std::to_string(group.pages_found) +
                 " page(s), " + std::to_string(group.pages_checked) + " checked.");
    }
  }

  const DiscoveryOptions& options_;
  std::string start_;
  std::string origin_;
  Progress& progress_;
  Log& log_;
  RouteSampler sampler_;
  RobotsRules robots_;  // its rules only, and none when they are ignored
  // known_ holds each address Offer accepted plus redirect and canonical identities; chosen_ holds
  // the identities the sampler chose.
  std::set<std::string> known_;
  std::set<std::string> chosen_;
  std::deque<QueuedPage> queue_;
  Skipped other_origin_, other_scheme_, unreadable_, disallowed_, filtered_, over_bound_, too_deep_;
};

}  // namespace

Task<SitePages> DiscoverSite(const DiscoveryOptions& options, BrowserOptions browser,
                             Progress& progress, Log& log) {
  // NormalisedAddress returns nothing for non-web schemes or an empty host, which is what raises
  // this error.
  const std::optional<std::string> start = NormalisedAddress(options.url);
  if (!start)
    throw Error("Cannot discover the pages of " + options.url +
                ": it is no http or https address.");
  Discovery discovery(options, *start, progress, log);
  co_return co_await discovery.Run(std::move(browser));
}

}  // namespace vantrel
