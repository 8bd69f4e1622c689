/*
 * Tests for ReadSitemap, which turns bytes already fetched, plain or gzipped, into a kind, a list
 * of locations and a cut flag. The second argument says whether the fetch itself was cut short,
 * and optional limits bound bytes and entries. Input that is no sitemap raises SitemapError with a
 * message naming why.
 */
#include "site/sitemap_reader.h"

#include <gtest/gtest.h>

#include "tools/common/gzip_text.h"

namespace vantrel {
namespace {

std::string UrlSet(int count) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\" "
      "xmlns:image=\"http://www.google.com/schemas/sitemap-image/1.1\">\n";
  for (int i = 1; i <= count; ++i) {
    // Each loc is padded with spaces and followed by an image:loc, so only the url's own trimmed
    // loc may be taken.
    xml += "  <url><loc> http://127.0.0.1/p/" + std::to_string(i) +
           " </loc><image:image><image:loc>http://127.0.0.1/i.png</image:loc></image:image>"
           "</url>\n";
  }
  return xml + "</urlset>\n";
}

TEST(SitemapReaderTest, UrlSetPlainAndGzip) {
  // Plain and gzipped bytes give the same result, so the gzip form is found from the bytes
  // themselves.
  for (const std::string& bytes : {UrlSet(3), tools::Gzipped(UrlSet(3))}) {
    const Sitemap sitemap = ReadSitemap(bytes, false);
    EXPECT_EQ(sitemap.kind, Sitemap::Kind::kUrlSet);
    EXPECT_FALSE(sitemap.cut);
    EXPECT_EQ(sitemap.locations,
              (std::vector<std::string>{"http://127.0.0.1/p/1", "http://127.0.0.1/p/2",
                                        "http://127.0.0.1/p/3"}));
  }
}

TEST(SitemapReaderTest, IndexWithPrefixedNames) {
  // Prefixed element names are still recognised, and lastmod does not become a location.
  const Sitemap sitemap = ReadSitemap(
      "<sm:sitemapindex xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
      "<sm:sitemap><sm:loc>http://127.0.0.1/a.xml</sm:loc></sm:sitemap>"
      "<sm:sitemap><sm:loc>http://127.0.0.1/b.xml.gz</sm:loc><sm:lastmod>2026-01-01</sm:lastmod>"
      "</sm:sitemap></sm:sitemapindex>",
      false);
  EXPECT_EQ(sitemap.kind, Sitemap::Kind::kIndex);
  EXPECT_EQ(sitemap.locations,
            (std::vector<std::string>{"http://127.0.0.1/a.xml", "http://127.0.0.1/b.xml.gz"}));
}

TEST(SitemapReaderTest, BoundsKeepWhatCameBeforeTheCut) {
  struct BoundCase {
    const char* name;
    SitemapLimits limits;
    bool body_cut;
    std::size_t at_least;
    std::size_t at_most;
  };
  const std::string xml = UrlSet(1000);
  // A fetch cut short drops the last 20 bytes: "</urlset>\n", "</url>\n" and the end of
  // "</image:image>", so the thousandth loc is whole but its url never closes, which allows 999 or
  // 1000.
  const BoundCase cases[] = {
      {"entries", {.max_bytes = 10 << 20, .max_entries = 10}, false, 10, 10},
      {"bytes", {.max_bytes = 2000, .max_entries = 50000}, false, 1, 30},
      {"fetch cut", {}, true, 999, 1000},
  };
  for (const BoundCase& c : cases) {
    // A cut fetch ends in the middle of the file.
    const std::string bytes = c.body_cut ? xml.substr(0, xml.size() - 20) : xml;
    const Sitemap sitemap = ReadSitemap(bytes, c.body_cut, c.limits);
    EXPECT_TRUE(sitemap.cut) << c.name;
    EXPECT_GE(sitemap.locations.size(), c.at_least) << c.name;
    EXPECT_LE(sitemap.locations.size(), c.at_most) << c.name;
  }
  // 50 MB that compress to almost nothing: read up to the byte bound only.
  const std::string huge = tools::Gzipped("<urlset>" + std::string(50 << 20, ' '));
  const Sitemap bomb = ReadSitemap(huge, false, {.max_bytes = 1 << 20, .max_entries = 50000});
  EXPECT_TRUE(bomb.cut);
  EXPECT_TRUE(bomb.locations.empty());
}

TEST(SitemapReaderTest, WhatIsNoSitemapIsNamed) {
  struct BadCase {
    std::string bytes;
    const char* says;
  };
  // Plain text, a doctype page and empty input fail to parse; HTML without a doctype parses but
  // has the wrong root; the gzip magic bytes before junk fail in decompression.
  const BadCase cases[] = {
      {"User-agent: *\nDisallow: /\n", "not XML"},
      {"<!doctype html><html><body>Not found</body></html>", "not XML"},
      {"<html><body>Not found</body></html>", "root element is <html>"},
      {"", "not XML"},
      {std::string("\x1f\x8b") + "not gzip at all", "gzip data is damaged"},
  };
  for (const BadCase& c : cases) {
    try {
      ReadSitemap(c.bytes, false);
      ADD_FAILURE() << "read as a sitemap: " << c.bytes;
    } catch (const SitemapError& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << failure.what();
    }
  }
}

}  // namespace
}  // namespace vantrel
