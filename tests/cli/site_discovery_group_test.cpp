// The site discovery option group: defaults, the command line over the
// configuration file, and the counts it refuses.
#include "cli/site_discovery_group.h"

#include <gtest/gtest.h>

#include "support/errors.h"

namespace vantrel {
namespace {

DiscoveryOptions Extract(std::vector<std::string> words, const ordered_json& source = {}) {
  CLI::App app("test");
  CommandLine line;
  site_discovery_group::GetParser(app, line);
  std::vector<std::string> reversed(words.rbegin(), words.rend());
  app.parse(reversed);
  const ordered_json cfg = source.is_null() ? ordered_json::object() : source;
  return site_discovery_group::Extract(line.discovery, Configuration(cfg), "http://127.0.0.1/");
}

TEST(SiteDiscoveryGroupTest, DefaultsCommandLineAndConfiguration) {
  const DiscoveryOptions defaults = Extract({});
  EXPECT_EQ(defaults.url, "http://127.0.0.1/");
  EXPECT_EQ(defaults.max_pages, 20);
  EXPECT_EQ(defaults.max_depth, 3);
  EXPECT_EQ(defaults.per_route, 2);
  EXPECT_TRUE(defaults.include.empty() && defaults.exclude.empty());
  EXPECT_FALSE(defaults.ignore_robots);

  const DiscoveryOptions given =
      Extract({"--max-pages", "5", "--max-depth", "0", "--include", "/shop/**", "--include",
               "/blog/*", "--exclude", "/shop/cart", "--ignore-robots", "--per-route", "1"});
  EXPECT_EQ(given.max_pages, 5);
  EXPECT_EQ(given.max_depth, 0);
  EXPECT_EQ(given.include, (std::vector<std::string>{"/shop/**", "/blog/*"}));
  EXPECT_EQ(given.exclude, (std::vector<std::string>{"/shop/cart"}));
  EXPECT_TRUE(given.ignore_robots);
  EXPECT_EQ(given.per_route, 1);

  const ordered_json cfg = {
      {"max_pages", "7"}, {"include", {"/products/*"}}, {"ignore_robots", true}, {"per_route", 3}};
  const DiscoveryOptions configured = Extract({}, cfg);
  EXPECT_EQ(configured.max_pages, 7);
  EXPECT_EQ(configured.include, (std::vector<std::string>{"/products/*"}));
  EXPECT_TRUE(configured.ignore_robots);
  EXPECT_EQ(configured.per_route, 3);
  // The command line wins.
  EXPECT_EQ(Extract({"--max-pages", "2", "--include", "/a"}, cfg).max_pages, 2);
  EXPECT_EQ(Extract({"--max-pages", "2", "--include", "/a"}, cfg).include,
            (std::vector<std::string>{"/a"}));
}

TEST(SiteDiscoveryGroupTest, CountsBelowTheirMinimumAreRefused) {
  struct Refusal {
    std::vector<std::string> words;
    ordered_json cfg;
    const char* message;
  };
  const Refusal cases[] = {
      {{"--max-pages", "0"}, {}, "Invalid max pages (0); must be at least 1."},
      {{}, {{"max_depth", -1}}, "Invalid max depth (-1); must be at least 0."},
      {{"--per-route", "0"}, {}, "Invalid per route (0); must be at least 1."},
  };
  for (const Refusal& c : cases) {
    try {
      Extract(c.words, c.cfg);
      ADD_FAILURE() << c.message;
    } catch (const ConfigError& failure) {
      EXPECT_STREQ(failure.what(), c.message);
    }
  }
  EXPECT_THROW(Extract({}, {{"include", "/shop/**"}}), ConfigError);  // a list is needed
}

}  // namespace
}  // namespace vantrel
