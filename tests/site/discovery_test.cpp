// Discovery on the fixture shop (tests/fixtures/site/shop), through the
// real driver and Chromium.
#include "site/discovery.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "support/event_loop.h"
#include "tests/browser/browser_test_support.h"
#include "tests/site/log_lines.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

class DiscoveryTest : public ::testing::Test {
 protected:
  SitePages Discover(DiscoveryOptions options) {
    Progress progress(ProgressOptions{}, std::cerr);
    return RunToCompletion(DiscoverSite(options, testing::TestBrowserOptions(), progress, log_));
  }
  std::string Shop() const { return site_.Url127() + "/shop/"; }
  std::string At(const std::string& path) const { return site_.Url127() + path; }

  std::vector<std::string> Urls(const SitePages& pages) const {
    std::vector<std::string> urls;
    for (const SitePage& page : pages.pages) urls.push_back(page.url.substr(site_.Url127().size()));
    return urls;
  }
  static const RouteGroup* Route(const SitePages& pages, const std::string& route) {
    for (const RouteGroup& group : pages.routes)
      if (group.route == route) return &group;
    return nullptr;
  }

  testing::FixtureSiteProcess site_;
  testing::RecordingLog log_;
};

TEST_F(DiscoveryTest, TheShopWithTheDefaults) {
  const SitePages pages = Discover({.url = Shop()});
  EXPECT_EQ(pages.origin, site_.Url127());
  EXPECT_EQ(Urls(pages), (std::vector<std::string>{
                             "/shop/",
                             "/shop/about.html",
                             "/shop/category/summer-shirts",
                             "/shop/category/winter-coats",
                             "/shop/products/1",
                             "/shop/products/2",
                             "/shop/login.html?next=/shop/account",
                             "/shop/calendar?month=2026-01",
                             "/shop/hidden-offer.html",
                             "/shop/calendar?month=2026-02",
                         }))
      << testing::Lines(log_);
  const RouteGroup* products = Route(pages, "/shop/products/:id");
  ASSERT_NE(products, nullptr) << testing::Lines(log_);
  EXPECT_EQ(products->pages_found, 8);
  EXPECT_EQ(products->pages_checked, 2);
  const RouteGroup* categories = Route(pages, "/shop/category/:slug");
  ASSERT_NE(categories, nullptr);
  EXPECT_EQ(categories->pages_found, 3);
  EXPECT_EQ(categories->pages_checked, 2);

  // Each source and each failure has its line.
  const std::vector<std::string> lines = {
      "robots.txt: 1 rule(s) for us, 1 sitemap(s) named.",
      "Sitemap " + At("/sitemap.xml") + ": an index of 3 sitemap(s).",
      "Sitemap " + At("/shop/sitemaps/products.xml.gz") + ": 8 address(es).",
      "Sitemap " + At("/sitemap.xml") + ": already read",
      At("/shop/broken") + ": HTTP 500; not checked.",
      At("/shop/loop-a") + ": Could not open " + At("/shop/loop-a") + ": too many redirects.",
      At("/shop/elsewhere") + ": redirects off the site to http://localhost:",
      At("/shop/price-list.txt") + ": not an HTML page (text/plain); not checked.",
      At("/shop/about.html?ref=home") + ": the same page as " + At("/shop/about.html"),
      "(redirected to " + At("/shop/login.html?next=/shop/account") + ")",
      "address(es) disallowed by robots.txt",
      "link(s) to other sites not followed (for example https://example.com/partner)",
      "link(s) of other schemes",
      "  /shop/products/:id: stands for 8 page(s), 2 checked.",
  };
  for (const std::string& said : lines)
    EXPECT_TRUE(testing::Says(log_, said)) << said << "\n" << testing::Lines(log_);
}

TEST_F(DiscoveryTest, RobotsRulesIgnoredOnRequest) {
  const SitePages pages = Discover({.url = Shop(), .ignore_robots = true});
  const std::vector<std::string> urls = Urls(pages);
  EXPECT_NE(std::find(urls.begin(), urls.end(), "/shop/private/secret.html"), urls.end())
      << testing::Lines(log_);
  EXPECT_TRUE(testing::Says(log_, "robots.txt: its rules are ignored (--ignore-robots)."));
}

TEST_F(DiscoveryTest, TheEndlessCalendarIsBounded) {
  // Many pages per route: only the depth and the page bound stop the calendar.
  const SitePages deep = Discover(
      {.url = At("/shop/calendar?month=2026-01"), .include = {"/shop/calendar"}, .per_route = 100});
  EXPECT_EQ(Urls(deep), (std::vector<std::string>{
                            "/shop/calendar?month=2026-01", "/shop/calendar?month=2026-02",
                            "/shop/calendar?month=2026-03", "/shop/calendar?month=2026-04"}))
      << testing::Lines(log_);
  EXPECT_TRUE(testing::Says(log_, "not followed (--max-depth)"));

  const SitePages few = Discover({.url = Shop(), .max_pages = 3, .per_route = 100});
  EXPECT_EQ(few.pages.size(), 3u);
  EXPECT_TRUE(testing::Says(log_, "Crawl: stopped at --max-pages 3;")) << testing::Lines(log_);
}

TEST_F(DiscoveryTest, TheSiteIsWhereTheStartPageLands) {
  // localhost is another origin of the same server.
  const std::string start = site_.UrlLocalhost() + "/redirect?to=" + Shop();
  const SitePages pages = Discover({.url = start, .max_pages = 2});
  EXPECT_EQ(pages.origin, site_.Url127());
  EXPECT_EQ(Urls(pages), (std::vector<std::string>{"/shop/", "/shop/about.html"}))
      << testing::Lines(log_);
  EXPECT_TRUE(testing::Says(log_, "redirects to " + Shop() + ": discovering " + site_.Url127()))
      << testing::Lines(log_);
}

TEST_F(DiscoveryTest, DepthZeroOpensTheStartPageAlone) {
  const SitePages pages = Discover({.url = Shop(), .max_depth = 0});
  EXPECT_EQ(Urls(pages), (std::vector<std::string>{"/shop/"})) << testing::Lines(log_);
  // The sitemaps' pages are counted in their groups all the same.
  const RouteGroup* products = Route(pages, "/shop/products/:id");
  ASSERT_NE(products, nullptr);
  EXPECT_EQ(products->pages_found, 8);
  EXPECT_EQ(products->pages_checked, 0);
  EXPECT_TRUE(testing::Says(log_, "sitemap address(es) deeper than --max-depth not opened"))
      << testing::Lines(log_);
}

TEST_F(DiscoveryTest, TenThousandLinksOnOnePage) {
  const SitePages pages = Discover({.url = At("/shop/many-links"), .max_depth = 1});
  EXPECT_TRUE(testing::Says(log_, "10001 link(s), the first 1000 read")) << testing::Lines(log_);
  // The header's link and the first 999 products, in the order of the page.
  const RouteGroup* products = Route(pages, "/shop/products/:id");
  ASSERT_NE(products, nullptr);
  EXPECT_EQ(products->pages_found, 999);
  EXPECT_EQ(products->pages_checked, 2);
}

TEST_F(DiscoveryTest, IncludeAndExcludeChooseByPath) {
  const SitePages pages = Discover({.url = Shop(),
                                    .include = {"/shop/products/*", "/shop/category/**"},
                                    .exclude = {"/shop/category/winter-*"}});
  EXPECT_EQ(Urls(pages),
            (std::vector<std::string>{"/shop/category/summer-shirts", "/shop/category/rain-boots",
                                      "/shop/products/1", "/shop/products/2"}))
      << testing::Lines(log_);
  EXPECT_TRUE(testing::Says(log_, At("/shop/") + ": left out by --include / --exclude"));
}

// A loopback port nothing listens on (and none of the ports browsers refuse).
int ClosedPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

TEST_F(DiscoveryTest, AnUnreachableSiteFailsClearly) {
  const std::string origin = "http://127.0.0.1:" + std::to_string(ClosedPort());
  try {
    Discover({.url = origin + "/"});
    ADD_FAILURE() << "discovered pages of a closed port";
  } catch (const Error& failure) {
    EXPECT_NE(std::string(failure.what()).find("No page of " + origin + " could be read"),
              std::string::npos)
        << failure.what();
  }
  EXPECT_TRUE(testing::Says(log_, "robots.txt: could not be read")) << testing::Lines(log_);
  EXPECT_TRUE(testing::Says(log_, "Could not open " + origin + "/: connection refused"))
      << testing::Lines(log_);
}

}  // namespace
}  // namespace vantrel
