// The AI's look at the site's findings: only findings that look alike are
// asked about, in bounded groups, and what the AI merges stays merged when
// the site report is read again from the folder.
#include "site/site_ai_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "site/site_layer.h"
#include "site/site_summary.h"
#include "support/event_loop.h"
#include "tests/site/site_folder_fixture.h"
#include "tests/support/fake_ai_client.h"
#include "tests/support/static_check_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// An AI finding with only a title, keyed by that title and seen on no page yet.
SiteFinding AiFinding(const std::string& title) {
  return {.key = title, .issue = {{"bug_title", title}}, .rule_based = false, .pages = {}};
}

TEST(LookAlikeGroupsTest, OnlyFindingsWhoseTitlesShareHalfTheirWordsAndAtMostTheBound) {
  struct Case {
    const char* name;
    std::vector<SiteFinding> findings;
    std::size_t max_size;
    std::vector<std::vector<std::size_t>> groups;
  };
  SiteFinding rule = AiFinding("Footer links have low contrast");
  // A rule-based finding is left out of the groups, as the second case expects.
  rule.rule_based = true;
  std::vector<SiteFinding> many;
  for (int i = 0; i < 10; ++i)
    many.push_back(AiFinding("Product card " + std::to_string(i) + " image is blurry"));
  // The two footer contrast titles share enough words and group, while Footer is missing does not.
  // Numbers are ignored, so the ten product titles are alike and are cut into groups of at most
  // four. A last group of one is dropped.
  const Case cases[] = {
      {"alike and apart",
       {AiFinding("Footer links have low contrast"), AiFinding("Hero banner text is cut off"),
        AiFinding("Footer links have too low contrast"), AiFinding("Footer is missing")},
       8,
       {{0, 2}}},
      {"rule findings are merged by rule already",
       {rule, AiFinding("Footer links have low contrast")},
       8,
       {}},
      {"numbers do not tell titles apart, the bound splits the group",
       many,
       4,
       {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9}}},
      {"a last group of one is not asked about",
       std::vector<SiteFinding>(many.begin(), many.begin() + 5),
       4,
       {{0, 1, 2, 3}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LookAlikeGroups(c.findings, c.max_size), c.groups) << c.name;
  }
}

TEST(FindSiteDuplicatesTest, TheAiMergesLookAlikesAndTheReportKeepsTheMerge) {
  TempDir dir;
  const fs::path site = dir.path() / "site";
  FixtureSite shop = ThreePageShop();
  ordered_json reworded = TestIssue("Footer links have too low contrast", 8);
  reworded["audit"] = "Visual Audit";
  reworded["possibly_relevant_page_elements"] = "footer p > a";
  shop.pages[2].reviewed = {reworded};
  WriteSiteFolder(site, shop);
  // The shop's four merged findings plus the reworded one on the third page make five before any
  // AI merge.
  ASSERT_EQ(ReadSiteSummary(site).findings.size(), 5u);

  // The fake's answer to the analysis prompt marks issue 1 of the group as a duplicate of issue 0.
  FakeAiClient fake(
      {Rule("ISSUES TO ANALYZE",
            {{"duplicate_groups", {{{"primary_issue_index", 0}, {"duplicate_issue_indices", {1}}}}},
             {"unique_issues", ordered_json::array()}})});
  const std::vector<FindingMerge> merges =
      RunToCompletion(FindSiteDuplicates(fake.Context(), site, nullptr));

  const std::vector<ordered_json> requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Only the look-alike pair is sent; the hero finding has no partner, so it is not asked about.
  EXPECT_TRUE(PromptHas(requests[0], "Footer links have low contrast"));
  EXPECT_TRUE(PromptHas(requests[0], "Footer links have too low contrast"));
  EXPECT_FALSE(PromptHas(requests[0], "Hero banner"));
  ASSERT_EQ(merges.size(), 1u);
  EXPECT_EQ(merges[0].duplicates.size(), 1u);
  // The merge is written into the folder so that a later report can apply it again.
  EXPECT_TRUE(fs::is_regular_file(site / SITE_DUPLICATES_FILE));

  // Rebuilding the report from the folder keeps the merge. That leaves four findings, with the
  // footer one on three pages and the third being products-2 from the reworded finding.
  WriteSiteReport(site);
  const ordered_json findings = ReadJsonFile(site / "report.json")["findings"];
  ASSERT_EQ(findings.size(), 4u);
  EXPECT_EQ(findings[1]["title"], "Footer links have low contrast");
  EXPECT_EQ(findings[1]["pages"].size(), 3u);
  EXPECT_EQ(findings[1]["pages"][2]["label"], "products-2");
}

TEST(FindSiteDuplicatesTest, AFailedAnswerMergesNothing) {
  TempDir dir;
  const fs::path site = dir.path() / "site";
  FixtureSite shop = ThreePageShop();
  shop.pages[2].reviewed = {TestIssue("Footer links have too low contrast", 8)};
  WriteSiteFolder(site, shop);
  // An answer that is not a JSON object.
  FakeAiClient fake({Rule("ISSUES TO ANALYZE", "not an object")});
  EXPECT_TRUE(RunToCompletion(FindSiteDuplicates(fake.Context(), site, nullptr)).empty());
  // A failed answer still writes an empty duplicates list, and the summary keeps all five
  // findings.
  EXPECT_EQ(ReadJsonFile(site / SITE_DUPLICATES_FILE), ordered_json::array());
  EXPECT_EQ(ReadSiteSummary(site).findings.size(), 5u);
}

}  // namespace
}  // namespace vantrel::testing
