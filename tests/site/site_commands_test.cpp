// `vantrel merge` and `vantrel report` on site run folders, run as a user
// runs the built program: shards merged into one new site run with its
// report and CI files, the merges that are refused, and a site report
// rendered again from the folder alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/export/result_validators.h"
#include "tests/site/site_folder_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Two shards of the fixture shop's pages file, each with a page labelled
// "products-1" (the second a page of its own route), as two machines made them.
struct TwoShards {
  // Owns the temporary folder. The paths below are declared after it so their initialisers can use
  // it.
  TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path first = dir.path() / "shard-1";
  fs::path second = dir.path() / "shard-2";

  TwoShards() {
    FixtureSite shop = ThreePageShop();
    FixtureSite one = shop, two = shop;
    one.shard = "1/2";
    one.pages = {shop.pages[0], shop.pages[1]};
    two.shard = "2/2";
    two.pages = {shop.pages[2], shop.pages[3]};
    // The second shard's /products/2 is relabelled to clash with the first shard's products-1, so
    // the merge must rename it.
    two.pages[0].label = "products-1";
    WriteSiteFolder(first, one);
    WriteSiteFolder(second, two);
  }

  // Runs the built program with the given arguments, always pointing it at this fixture's data
  // folder.
  ProgramResult Vantrel(const std::string& arguments) const {
    return RunProgram(std::string(VANTREL_BINARY) + " " + arguments + " --data-dir " +
                      Quoted(data.string()));
  }

  // The site folders the data folder holds.
  std::vector<fs::path> Merged() const {
    std::vector<fs::path> found;
    // Before any merge the data folder may not exist, which means nothing was merged.
    if (!fs::is_directory(data)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
      // A folder counts as a site run when it holds the site run file, at any depth.
      if (entry.path().filename() == SITE_RUN_FILE) found.push_back(entry.path().parent_path());
    }
    return found;
  }
};

// Returns the rest of the line of out that begins with start, or an empty string if none does. For
// out "x\nRun folder: /a\n" and start "Run folder: ", at is 1 and the next newline is at 16,
// giving "/a". With no newline after it, the substring takes the rest.
std::string Line(const std::string& out, const std::string& start) {
  const std::size_t at = out.find("\n" + start);
  if (at == std::string::npos) return "";
  return out.substr(at + 1 + start.size(), out.find('\n', at + 1) - at - 1 - start.size());
}

TEST(MergeCommandTest, TheShardsBecomeOneSiteRunWithItsReportAndCiFiles) {
  TwoShards shards;
  const fs::path junit = shards.dir.path() / "junit.xml";
  const fs::path sarif = shards.dir.path() / "results.sarif";
  const ProgramResult result = shards.Vantrel(
      "merge " + Quoted(shards.first.string()) + " " + Quoted(shards.second.string()) +
      " --junit " + Quoted(junit.string()) + " --sarif " + Quoted(sarif.string()));
  // Any status but 0 prints both streams.
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  const std::vector<fs::path> merged = shards.Merged();
  ASSERT_EQ(merged.size(), 1u);
  const fs::path site = merged.front();
  EXPECT_EQ(Line(result.out, "Run folder: "), site.string());
  EXPECT_EQ(Line(result.out, "Report: "), "file://" + (site / "report.html").string());
  // The four pages of both shards, one of them the failing /broken page.
  EXPECT_THAT(result.out, HasSubstr("\nPages: 3 done, 1 failed (of 4)\n"));
  EXPECT_THAT(result.out, HasSubstr("\nJUnit results: " + junit.string() + "\n"));

  SiteRun run;
  FromJson(ReadJsonFile(site / SITE_RUN_FILE), run, JsonPath(SITE_RUN_FILE));
  // The merged run is no longer a shard.
  EXPECT_FALSE(run.shard);
  ASSERT_EQ(run.pages.size(), 4u);
  // Pages keep shard order, and the clashing label from the second shard becomes products-1-2.
  const std::pair<const char*, const char*> pages[] = {{"/", "home"},
                                                       {"/products/1", "products-1"},
                                                       {"/products/2", "products-1-2"},
                                                       {"/broken", "broken"}};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    EXPECT_EQ(run.pages[i].page.url, "http://127.0.0.1:8080" + std::string(pages[i].first));
    EXPECT_EQ(run.pages[i].label, pages[i].second);
  }
  EXPECT_EQ(run.pages[3].state, SitePageState::kFailed);
  // Route groups come through unchanged from the shop fixture.
  EXPECT_EQ(ToJson(run.routes), ToJson(ThreePageShop().routes));
  // Copied, not moved: each shard keeps its pages.
  EXPECT_TRUE(fs::is_regular_file(site / "pages/products-1-2/report.html"));
  EXPECT_TRUE(fs::is_regular_file(shards.second / "pages/products-1/report.html"));
  EXPECT_TRUE(fs::is_regular_file(shards.first / "pages/products-1/report.html"));

  // The third merged finding spans three pages in report.json and has three locations in SARIF,
  // and JUnit holds one test suite per page.
  EXPECT_EQ(ReadJsonFile(site / "report.json")["findings"][2]["pages"].size(), 3u);
  EXPECT_EQ(XPath(junit, "count(/testsuites/testsuite)"), "4");
  EXPECT_EQ(ReadJsonFile(sarif)["runs"][0]["results"][2]["locations"].size(), 3u);
}

// Each case edits the second shard and then merges. The program must exit with status 2, write no
// site run and leave the first shard's files in place.
TEST(MergeCommandTest, FoldersOfAnotherSiteOrVersionAreRefusedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::function<void(const TwoShards&)> change;  // applied to the second shard
    std::string message;                           // after "Cannot merge <second shard>: "
  };
  // Builds a change that sets one top-level field of the second shard's site run file.
  const auto edit_site = [](const char* key, const char* value) {
    return [key, value](const TwoShards& shards) {
      ordered_json site = ReadJsonFile(shards.second / SITE_RUN_FILE);
      site[key] = value;
      WriteJsonFile(shards.second / SITE_RUN_FILE, site);
    };
  };
  const Case cases[] = {
      {"another site", edit_site("origin", "http://localhost:8080"),
       "its site is http://localhost:8080, not http://127.0.0.1:8080 as in "},
      {"another version", edit_site("version", "0.9.0"), "it was made by version 0.9.0, "},
      {"no site run", [](const TwoShards& shards) { fs::remove(shards.second / SITE_RUN_FILE); },
       "it is not a site run folder (no site.json)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TwoShards shards;
    c.change(shards);
    const ProgramResult result = shards.Vantrel("merge " + Quoted(shards.first.string()) + " " +
                                                Quoted(shards.second.string()));
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr("Cannot merge " + shards.second.string() + ": " + c.message));
    EXPECT_TRUE(shards.Merged().empty());
    EXPECT_TRUE(fs::is_regular_file(shards.first / "pages/home/report.html"));
  }
  TwoShards shards;
  // The same folder given twice, once with a trailing slash, is still recognised as one folder.
  const ProgramResult twice = shards.Vantrel("merge " + Quoted(shards.first.string()) + " " +
                                             Quoted(shards.first.string() + "/"));
  EXPECT_EQ(twice.status, 2);
  EXPECT_THAT(twice.err, HasSubstr("the folder is given twice."));
  EXPECT_TRUE(shards.Merged().empty());
}

TEST(ReportCommandOnASiteTest, RendersTheSiteReportAgainFromTheFolder) {
  TwoShards shards;
  // The run id TEAM/APP/<stamp> names a folder at that path under the data folder.
  const fs::path site = shards.data / "TEAM/APP/20260101_000000";
  WriteSiteFolder(site, ThreePageShop());
  const ProgramResult result = shards.Vantrel("report --run-id TEAM/APP/20260101_000000");
  ASSERT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("\nReport: file://" + (site / "report.html").string() + "\n"));
  // The report is written again in place, and report.json lists all four pages.
  EXPECT_EQ(ReadJsonFile(site / "report.json")["pages"].size(), 4u);
  EXPECT_THAT(ReadFile(site / "report.html"), HasSubstr("Site report: http://127.0.0.1:8080"));
}

}  // namespace
}  // namespace vantrel::testing
