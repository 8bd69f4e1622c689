/*
 * Checks GlobMatches and PassesFilters. In a glob, '*' and '?' stay inside one path segment, '**'
 * spans any number of segments including none, and the whole path must match. PassesFilters keeps
 * a path that matches some include pattern, or any path when there are none, and no exclude
 * pattern.
 */
#include "site/path_glob.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PathGlobTest, StarsAndQuestionMarks) {
  struct GlobCase {
    const char* pattern;
    const char* path;
    bool matches;
  };
  // '?' takes one character, so 17 fails. The pattern /shop has no trailing slash, so /shop/
  // fails, and an empty pattern matches the empty path.
  const GlobCase cases[] = {
      {"/shop/*", "/shop/about.html", true},
      {"/shop/*", "/shop/products/1", false},
      {"/shop/**", "/shop/products/1", true},
      {"/shop/**", "/shop/", true},
      {"**/private/**", "/shop/private/secret.html", true},
      {"/products/?", "/products/7", true},
      {"/products/?", "/products/17", false},
      {"*.html", "/about.html", false},  // "*" stays inside one segment
      {"/*.html", "/about.html", true},
      {"/shop", "/shop/", false},
      {"", "", true},
  };
  for (const GlobCase& c : cases)
    EXPECT_EQ(GlobMatches(c.pattern, c.path), c.matches) << c.pattern << " " << c.path;
}

TEST(PathGlobTest, IncludeThenExclude) {
  const std::vector<std::string> include = {"/shop/**"};
  const std::vector<std::string> exclude = {"/shop/calendar*", "**/*.pdf"};
  EXPECT_TRUE(PassesFilters("/shop/products/1", include, exclude));
  EXPECT_FALSE(PassesFilters("/blog/", include, exclude));
  EXPECT_FALSE(PassesFilters("/shop/calendar", include, exclude));
  EXPECT_FALSE(PassesFilters("/shop/files/a.pdf", include, exclude));
  // Empty include and exclude lists let the path through.
  EXPECT_TRUE(PassesFilters("/anything", {}, {}));
}

}  // namespace
}  // namespace vantrel
