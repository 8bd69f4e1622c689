/*
 * Checks ParseRobots and RobotsRules::Allows. A group naming our agent is used, else the '*'
 * group, and the longest matching rule decides, with Allow winning a tie. '*' matches any run of
 * characters and '$' ties a rule to the end of the path. Sitemap lines are kept in any letter
 * case, while comments, CR line ends, unknown lines and HTML give no rules.
 */
#include "site/robots_rules.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct PathCase {
  const char* path;
  bool allowed;
};

// Prints the failing path beside each wrong answer.
void ExpectPaths(const RobotsRules& rules, const std::vector<PathCase>& cases) {
  for (const PathCase& c : cases) EXPECT_EQ(rules.Allows(c.path), c.allowed) << c.path;
}

TEST(RobotsRulesTest, LongestMatchWinsAndAllowWinsATie) {
  const RobotsRules rules = ParseRobots(
      "User-agent: *\n"
      "Disallow: /shop/private/\n"
      "Allow: /shop/private/open.html\n"
      "Disallow: /*.pdf$\n"
      "Disallow: /tmp\n"
      "Allow: /tmp\n"
      "Disallow: /search?*sort=\n");
  // a.pdf?x=1 is allowed because '$' wants the path to end right after .pdf. /tmp/x matches
  // Disallow /tmp and Allow /tmp at equal length, so Allow wins. The query rule matches through
  // '*' wherever sort= follows.
  ExpectPaths(rules, {{"/shop/", true},
                      {"/shop/private/secret.html", false},
                      {"/shop/private/open.html", true},
                      {"/files/a.pdf", false},
                      {"/files/a.pdf?x=1", true},
                      {"/tmp/x", true},
                      {"/search?q=a&sort=price", false},
                      {"/search?q=a", true}});
}

TEST(RobotsRulesTest, OurGroupReplacesTheGroupForEveryone) {
  const RobotsRules ours = ParseRobots(
      "User-agent: *\nDisallow: /\n\n"
      "User-agent: OtherBot\nUser-agent: Vantrel\nDisallow: /admin\n");
  // Vantrel shares a group with OtherBot, so that group alone applies and the '*' group's
  // Disallow: / is ignored.
  ExpectPaths(ours, {{"/", true}, {"/shop", true}, {"/admin/users", false}});

  const RobotsRules anyone =
      ParseRobots("User-agent: OtherBot\nDisallow: /\n\nUser-agent: *\nDisallow: /cart\n");
  ExpectPaths(anyone, {{"/", true}, {"/cart", false}});
}

TEST(RobotsRulesTest, SitemapLinesCommentsAndNoise) {
  const RobotsRules rules = ParseRobots(
      "# comment\r\n"
      "Sitemap: http://127.0.0.1/sitemap.xml\r\n"
      "user-agent: * # everyone\r\n"
      "Disallow:\r\n"
      "not a rule line\r\n"
      "Crawl-delay: 10\r\n"
      "SITEMAP: http://127.0.0.1/more.xml\r\n");
  // Both Sitemap lines are kept in file order, whatever their letter case and wherever they stand.
  EXPECT_EQ(rules.sitemaps, (std::vector<std::string>{"http://127.0.0.1/sitemap.xml",
                                                      "http://127.0.0.1/more.xml"}));
  EXPECT_TRUE(rules.rules.empty());  // an empty Disallow allows everything
  ExpectPaths(rules, {{"/anything", true}});
}

TEST(RobotsRulesTest, AnHtmlPageGivesNoRules) {
  const RobotsRules rules =
      ParseRobots("<!doctype html><html><body><p>Disallow: nothing here</p></body></html>");
  EXPECT_TRUE(rules.rules.empty());
  EXPECT_TRUE(rules.sitemaps.empty());
}

TEST(RobotsRulesTest, ManyStarsStayFast) {
  // Back-tracking on every star would take forever on this pattern.
  const RobotsRules rules =
      ParseRobots("User-agent: *\nDisallow: /" + std::string(200, '*') + "x$\n");
  // Without the final x the 200-star rule must fail to match; with it the '$' is met and the path
  // is refused.
  EXPECT_TRUE(rules.Allows("/" + std::string(5000, 'a')));
  EXPECT_FALSE(rules.Allows("/" + std::string(5000, 'a') + "x"));
}

}  // namespace
}  // namespace vantrel
