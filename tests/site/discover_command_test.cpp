// `vantrel discover` as a user runs it: the built program on the fixture shop.
#include <gtest/gtest.h>

#include "site/site_pages.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

const std::string BROWSER = " --headless --browser-executable /usr/bin/chromium";

TEST(DiscoverCommandTest, WritesThePagesFile) {
  testing::FixtureSiteProcess site;
  testing::TempDir dir;
  const std::string file = (dir.path() / "pages.json").string();
  const testing::ProgramResult run =
      testing::RunProgram(std::string(VANTREL_BINARY) + " discover " + site.Url127() +
                          "/shop/ --out '" + file + "' --max-pages 4 --per-route 1" + BROWSER);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  SitePages pages;
  FromJson(ordered_json::parse(testing::ReadFile(file)), pages, JsonPath());
  ASSERT_EQ(pages.pages.size(), 4u) << run.out;
  EXPECT_EQ(pages.origin, site.Url127());
  EXPECT_EQ(pages.pages[0].url, site.Url127() + "/shop/");
  EXPECT_NE(run.out.find("Pages file: " + file + " (4 page(s) of " +
                         std::to_string(pages.routes.size()) + " route group(s))"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("robots.txt: 1 rule(s) for us"), std::string::npos) << run.out;
}

TEST(DiscoverCommandTest, RefusesBadSettingsBeforeAnyBrowser) {
  struct BadCase {
    std::string arguments;
    const char* says;
  };
  const BadCase cases[] = {
      {"http://127.0.0.1:1/ --out x.json --max-pages 0",
       "Invalid max pages (0); must be at least 1."},
      {"http://127.0.0.1:1/ --out x.json --per-route many", "--per-route"},
      {"http://127.0.0.1:1/", "--out is required"},
      {"--out x.json", "No URL to discover"},
      {"http://127.0.0.1:1/ --out /no/such/folder/pages.json",
       "The folder of the pages file does not exist: /no/such/folder"},
  };
  for (const BadCase& c : cases) {
    const testing::ProgramResult run =
        testing::RunProgram(std::string(VANTREL_BINARY) + " discover " + c.arguments + BROWSER);
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.out << run.err;
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.arguments << "\n"
                                                                   << run.out << run.err;
  }
}

}  // namespace
}  // namespace vantrel
