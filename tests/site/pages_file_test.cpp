/*
 * Checks ParsePagesFile, which reads a pages file in one of three forms: plain lines, a JSON list
 * of addresses, or the object discover writes. It returns the site's origin, its pages in
 * first-seen order, route groups and a count of dropped duplicates. Addresses are normalised
 * before duplicates are found: scheme case, query order, fragments, empty queries and a missing
 * path. A file that cannot be used raises ConfigError naming the file and each refused line or
 * entry, listing ten and counting the rest.
 */
#include "site/pages_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;

// Keeps only the URLs so a case can compare the page order as one vector.
std::vector<std::string> Urls(const PagesFile& file) {
  std::vector<std::string> urls;
  for (const SitePage& page : file.pages.pages) urls.push_back(page.url);
  return urls;
}

TEST(PagesFileTest, EveryFormGivesTheNormalisedPagesWithoutDuplicates) {
  // Every form must give this: each page once in first-seen order, with the query sorted by name,
  // fragments dropped and the bare origin given a slash path.
  const std::vector<std::string> expected = {"http://127.0.0.1:8080/login.html",
                                             "http://127.0.0.1:8080/status?a=2&code=500",
                                             "http://127.0.0.1:8080/"};
  struct Case {
    const char* form;
    std::string text;
    int duplicates;
  };
  // Each form repeats one page, login.html with a fragment or the root with an empty query, so
  // exactly one is dropped.
  const Case cases[] = {
      {"lines",
       "# the pages of the nightly run\n"
       "http://127.0.0.1:8080/login.html\n"
       "\n"
       "  HTTP://127.0.0.1:8080/status?code=500&a=2  \r\n"
       "http://127.0.0.1:8080/login.html#form\n"
       "http://127.0.0.1:8080\n",
       1},
      {"a JSON list",
       R"(["http://127.0.0.1:8080/login.html", "http://127.0.0.1:8080/status?code=500&a=2",
           "http://127.0.0.1:8080/", "http://127.0.0.1:8080/login.html#x"])",
       1},
      {"discover's object",
       R"({"origin": "http://127.0.0.1:8080", "routes": [{"route": "/status", "pages_found": 9,
           "pages_checked": 1}], "pages": [
           {"url": "http://127.0.0.1:8080/login.html", "route": "/login.html"},
           {"url": "http://127.0.0.1:8080/status?code=500&a=2", "route": "/status"},
           {"url": "http://127.0.0.1:8080/", "route": "/"},
           {"url": "http://127.0.0.1:8080/?", "route": "/"}]})",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const PagesFile file = ParsePagesFile(c.text, "pages.txt");
    EXPECT_EQ(Urls(file), expected);
    EXPECT_EQ(file.duplicates_dropped, c.duplicates);
    // The lines and list forms have no origin field, so their origin is taken from the addresses.
    EXPECT_EQ(file.pages.origin, "http://127.0.0.1:8080");
  }
}

TEST(PagesFileTest, APlainListFormsARouteGroupPerPath) {
  // A plain list groups pages by path in first-seen order: the two /status pages make one group of
  // two, and the second page carries that route.
  const PagesFile file = ParsePagesFile(
      "http://h.test/status?code=500\nhttp://h.test/status?code=404\nhttp://h.test/a\n", "p");
  ASSERT_EQ(file.pages.routes.size(), 2u);
  EXPECT_EQ(file.pages.routes[0].route, "/status");
  EXPECT_EQ(file.pages.routes[0].pages_found, 2);
  EXPECT_EQ(file.pages.routes[1].route, "/a");
  EXPECT_EQ(file.pages.pages[1].route, "/status");
}

TEST(PagesFileTest, RefusedLinesAreNamedWithTheirNumbers) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> named;
  };
  // Lines are counted from one, blank and comment lines included, and JSON list entries also from
  // one. Discover's pages are indexed from zero. Port 80 on http is dropped from the shown
  // address, so it no longer matches :8080.
  const Case cases[] = {
      {"garbage and other sites",
       "http://127.0.0.1:8080/a\nnot an address\nhttps://other.test/b\n\nmailto:x@y.z\n"
       "http://127.0.0.1:80/a\n",
       {"pages.txt cannot be used as a pages file:\n"
        "  line 2: \"not an address\" is not an http or https address\n"
        "  line 3: https://other.test/b is on another site than http://127.0.0.1:8080\n"
        "  line 5: \"mailto:x@y.z\" is not an http or https address\n"
        "  line 6: http://127.0.0.1/a is on another site than http://127.0.0.1:8080"}},
      {"an empty file",
       "# nothing yet\n\n",
       {"pages.txt cannot be used as a pages file:\n"
        "  it names no page"}},
      {"a JSON list of other things",
       R"(["http://127.0.0.1:8080/a", 7, {"url": "x"}])",
       {"  entry 2: \"7\" is not an address in quotes",
        "  entry 3: \"{\"url\":\"x\"}\" is not an address in quotes"}},
      {"broken JSON", "[\"http://127.0.0.1:8080/a\",", {"it is not valid JSON"}},
      {"an object of another shape",
       R"({"origin": "http://h.test", "pages": [{"url": 3}]})",
       {"pages.txt cannot be used as a pages file: ", "routes"}},
      {"discover's object with a page of another site",
       R"({"origin": "http://h.test", "routes": [], "pages": [{"url": "http://i.test/", "route": "/"}]})",
       {"  pages[0]: http://i.test/ is on another site than http://h.test"}},
      {"many refused lines",
       std::string(12, '\n') + "x\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\nx\n",
       {"  line 13: \"x\"", "  line 22: \"x\"", "  and 2 more"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ParsePagesFile(c.text, "pages.txt");
      ADD_FAILURE() << "accepted";
    } catch (const ConfigError& error) {
      // Only substrings are checked, so a message may hold more than the named parts.
      for (const std::string& part : c.named) EXPECT_THAT(error.what(), HasSubstr(part));
    }
  }
}

}  // namespace
}  // namespace vantrel
