/*
 * Tests for reading robots.txt and sitemaps from a real HTTP server on loopback. SourcesSite
 * serves a fixed body for each registered path from a background thread. Robots and Sitemaps run
 * the coroutine readers to completion with a curl client. Each test then checks the rules or
 * addresses returned and the lines logged, since skipped and cut sources show up only in the log.
 */
#include "site/site_sources.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/asio/this_coro.hpp>
#include <thread>

#include "support/event_loop.h"
#include "tests/site/log_lines.h"

namespace vantrel {
namespace {

// A loopback site whose robots.txt and sitemaps each test writes.
class SourcesSite {
 public:
  SourcesSite() {
    // Binding to a free port before the listening thread starts makes origin() valid at once and
    // lets several servers run side by side.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~SourcesSite() {
    // stop ends the listening loop, so the join below can return.
    server_.stop();
    thread_.join();
  }
  // Each call registers a GET handler that owns its own copies of the body and type; a path never
  // served gets httplib's 404.
  void Serve(const std::string& path, std::string body, std::string type = "text/plain",
             int status = 200) {
    server_.Get(path, [body = std::move(body), type = std::move(type), status](
                          const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, type);
    });
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

RobotsRules Robots(const SourcesSite& site, testing::RecordingLog& log) {
  // RunToCompletion blocks until the task ends, and the HTTP client is made on the coroutine's own
  // executor.
  return RunToCompletion([&]() -> Task<RobotsRules> {
    auto http = MakeCurlHttpClient(co_await asio::this_coro::executor);
    co_return co_await ReadRobots(*http, site.origin(), log);
  }());
}

SitemapAddresses Sitemaps(const SourcesSite& site, std::vector<std::string> urls,
                          testing::RecordingLog& log, SitemapBounds bounds = {}) {
  return RunToCompletion([&]() -> Task<SitemapAddresses> {
    auto http = MakeCurlHttpClient(co_await asio::this_coro::executor);
    co_return co_await ReadSitemaps(*http, std::move(urls), site.origin(), bounds, log);
  }());
}

// Addresses run over /p/from to /p/to inclusive.
std::string UrlSet(const std::string& origin, int from, int to) {
  std::string xml = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
  for (int i = from; i <= to; ++i)
    xml += "<url><loc>" + origin + "/p/" + std::to_string(i) + "</loc></url>";
  return xml + "</urlset>";
}

TEST(SiteSourcesTest, RobotsFilesThatGiveNoRulesOrAllOfThem) {
  struct RobotsCase {
    const char* name;
    std::string body;
    std::string type;
    int status;
    bool allows_shop;
    const char* says;
  };
  // Traced: Disallow /shop/ forbids /shop/a; an HTML page and a 404 give no rules, so /shop/a is
  // allowed; a 503 forbids all, so it is not.
  const RobotsCase cases[] = {
      {"rules", "User-agent: *\nDisallow: /shop/\nSitemap: http://x/s.xml\n", "text/plain", 200,
       false, "robots.txt: 1 rule(s) for us, 1 sitemap(s) named."},
      {"html", "<!doctype html><p>Disallow: /</p>", "text/html", 200, true,
       "an HTML page, not robots rules"},
      {"missing", "", "text/plain", 404, true, "robots.txt: none (HTTP 404)"},
      {"server error", "", "text/plain", 503, false, "answered HTTP 503"},
  };
  for (const RobotsCase& c : cases) {
    SourcesSite site;
    site.Serve("/robots.txt", c.body, c.type, c.status);
    testing::RecordingLog log;
    const RobotsRules rules = Robots(site, log);
    EXPECT_EQ(rules.Allows("/shop/a"), c.allows_shop) << c.name;
    EXPECT_TRUE(testing::Says(log, c.says)) << c.name << ": " << testing::Lines(log);
  }
}

TEST(SiteSourcesTest, TenMegabytesOfRobotsAreReadFromTheirStart) {
  SourcesSite site;
  std::string body = "User-agent: *\nDisallow: /private/\n";
  // Each added line holds the body's current size, so every line differs, and the loop stops only
  // after 10 MiB.
  while (body.size() < 10u << 20)
    body += "Disallow: /generated/" + std::to_string(body.size()) + "\n";
  // An uncompressed type: the test server would spend seconds compressing 10 MB of text.
  site.Serve("/robots.txt", body, "application/octet-stream");
  testing::RecordingLog log;
  const RobotsRules rules = Robots(site, log);
  EXPECT_FALSE(rules.Allows("/private/x"));
  // The 500 KB start of the file holds far fewer rules than the whole would.
  EXPECT_LT(rules.rules.size(), 30000u);  // 500 KB of rules, not 10 MB
  EXPECT_TRUE(testing::Says(log, "larger than 500 KB: its start read")) << testing::Lines(log);
}

TEST(SiteSourcesTest, IndexesLoopsAndBadFiles) {
  SourcesSite site;
  const std::string o = site.origin();
  // The index lists five sitemaps: one urlset, the index itself, a nested index, a text file and a
  // path never served.
  site.Serve("/index.xml",
             "<sitemapindex><sitemap><loc>" + o + "/a.xml</loc></sitemap><sitemap><loc>" + o +
                 "/index.xml</loc></sitemap><sitemap><loc>" + o +
                 "/inner.xml</loc></sitemap><sitemap><loc>" + o +
                 "/text.xml</loc></sitemap><sitemap><loc>" + o +
                 "/gone.xml</loc></sitemap>"
                 "</sitemapindex>",
             "application/xml");
  site.Serve("/a.xml", UrlSet(o, 1, 3), "application/xml");
  site.Serve("/inner.xml",
             "<sitemapindex><sitemap><loc>" + o + "/a.xml</loc></sitemap></sitemapindex>",
             "application/xml");
  site.Serve("/text.xml", "this is no XML at all", "text/plain");
  testing::RecordingLog log;
  const SitemapAddresses found = Sitemaps(site, {o + "/index.xml"}, log);
  // Only a.xml's three addresses survive: the index is already read, the nested index is not
  // followed, the text is not XML and gone.xml answers 404.
  EXPECT_EQ(found.addresses, (std::vector<std::string>{o + "/p/1", o + "/p/2", o + "/p/3"}));
  const std::string lines = testing::Lines(log);
  EXPECT_TRUE(testing::Says(log, "/index.xml: an index of 5 sitemap(s).")) << lines;
  EXPECT_TRUE(testing::Says(log, "/index.xml: already read")) << lines;
  EXPECT_TRUE(testing::Says(log, "/inner.xml: an index inside an index; not read")) << lines;
  EXPECT_TRUE(testing::Says(log, "/text.xml: it is not XML")) << lines;
  EXPECT_TRUE(testing::Says(log, "/gone.xml: HTTP 404; skipped.")) << lines;
}

TEST(SiteSourcesTest, BoundsOnBytesFilesAndAddresses) {
  SourcesSite site;
  const std::string o = site.origin();
  // 50 MB of sitemap: the first 10 MB are read.
  std::string huge = UrlSet(o, 1, 100);
  // The closing tag is cut off before the filler and added again after it, so the 50 MB file stays
  // well formed.
  huge.resize(huge.size() - std::string("</urlset>").size());
  while (huge.size() < 50u << 20) huge += "<url><loc>" + o + "/filler</loc></url>";
  site.Serve("/huge.xml", huge + "</urlset>", "application/octet-stream");
  testing::RecordingLog log;
  const SitemapAddresses cut = Sitemaps(site, {o + "/huge.xml"}, log);
  EXPECT_TRUE(cut.cut);
  EXPECT_GT(cut.addresses.size(), 100u);
  // More than the 100 real entries are read, but never more than 50000.
  EXPECT_LT(cut.addresses.size(), 50000u + 1);
  EXPECT_TRUE(testing::Says(log, "(cut at 10 MB or 50000 entries")) << testing::Lines(log);

  site.Serve("/small.xml", UrlSet(o, 1, 30), "application/xml");
  testing::RecordingLog bounded_log;
  SitemapBounds bounds;
  bounds.max_addresses = 40;
  bounds.max_files = 2;
  // The same 30-address file is named three times, told apart by its query; at most 2 files and 40
  // addresses means 30 from the first plus 10 from the second, and the third is never read.
  const SitemapAddresses bounded =
      Sitemaps(site, {o + "/small.xml", o + "/small.xml?again", o + "/small.xml?third"},
               bounded_log, bounds);
  EXPECT_EQ(bounded.addresses.size(), 40u);
  EXPECT_TRUE(bounded.cut);
  EXPECT_TRUE(testing::Says(bounded_log, "and 0 more: not read (at most 2 sitemap files"))
      << testing::Lines(bounded_log);
}

TEST(SiteSourcesTest, WithoutSitemapLinesTheUsualPlaceIsTried) {
  SourcesSite site;
  testing::RecordingLog log;
  // With no sitemap named, origin/sitemap.xml is tried; it is not served here, so the answer is a
  // 404 and no addresses.
  EXPECT_TRUE(Sitemaps(site, {}, log).addresses.empty());
  EXPECT_TRUE(testing::Says(log, "No sitemap at " + site.origin() + "/sitemap.xml (HTTP 404)."))
      << testing::Lines(log);
}

}  // namespace
}  // namespace vantrel
