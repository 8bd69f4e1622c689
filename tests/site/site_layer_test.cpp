// The site layer over a site folder made of one-page run folders: the site
// report and report.json, one JUnit suite per page, one SARIF result per
// merged finding with its pages, and the gates over the whole site.
#include "site/site_layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "export/gates.h"
#include "site/site_summary.h"
#include "tests/export/result_validators.h"
#include "tests/site/site_folder_fixture.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class SiteLayerTest : public ::testing::Test {
 protected:
  // SetUp writes the whole fixture shop before every test: three finished page folders, an empty
  // folder for the failed page, and site.json listing all four pages.
  void SetUp() override { WriteSiteFolder(site(), ThreePageShop()); }
  // The site folder sits three folders below the temporary directory rather than at its root, so
  // report links and paths have to be relative to the site folder itself.
  fs::path site() const { return dir_.path() / "TEAM" / "APP" / "20260101_000000"; }

  // dir_ owns the temporary directory, and every path these tests write or read lies below it.
  TempDir dir_;
};

TEST_F(SiteLayerTest, TheReportListsEveryPageItsFailureAndTheMergedFindings) {
  ::testing::internal::CaptureStdout();
  // WriteSiteReport prints to stdout; the capture keeps that out of the test log, and the captured
  // text is dropped.
  const std::string address = WriteSiteReport(site());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(address, "file://" + (site() / "report.html").string());

  const ordered_json record = ReadJsonFile(site() / "report.json");
  // There is one entry per page of site.json, in its order, including the failed page that has no
  // page folder of its own.
  ASSERT_EQ(record["pages"].size(), 4u);
  struct Expected {
    const char* label;
    const char* state;
    ordered_json grade;
    int critical, high, rule_findings, passed, failed;
    ordered_json report;
  };
  // Traced from the fixture: home's reviewed issues have priorities 8 and 5 and count as one high,
  // so 8 is high and 5 is neither; rule_findings is the length of each page's rule_issues.json;
  // home's t2 is its one failed test; the failed page has a null grade and no report.
  const Expected pages[] = {
      {"home", "done", "B", 0, 1, 1, 1, 1, "pages/home/report.html"},
      {"products-1", "done", "C", 0, 1, 2, 1, 0, "pages/products-1/report.html"},
      {"products-2", "done", "A", 0, 0, 1, 0, 0, "pages/products-2/report.html"},
      {"broken", "failed", nullptr, 0, 0, 0, 0, 0, nullptr},
  };
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    const ordered_json& page = record["pages"][i];
    SCOPED_TRACE(pages[i].label);
    EXPECT_EQ(page["label"], pages[i].label);
    EXPECT_EQ(page["state"], pages[i].state);
    EXPECT_EQ(page["grade"], pages[i].grade);
    EXPECT_EQ(page["issues"]["critical"], pages[i].critical);
    EXPECT_EQ(page["issues"]["high"], pages[i].high);
    EXPECT_EQ(page["rule_findings"], pages[i].rule_findings);
    EXPECT_EQ(page["tests"]["passed"], pages[i].passed);
    EXPECT_EQ(page["tests"]["failed"], pages[i].failed);
    EXPECT_EQ(page["report"], pages[i].report);
    // A non-null report link is relative to the site folder and must name the page report that
    // WritePageFolder rendered.
    if (!page["report"].is_null()) EXPECT_TRUE(fs::is_regular_file(site() / page["report"]));
  }
  // 0.42 is the domcontentloaded timing the fixture saves in every page's navigation capture.
  EXPECT_EQ(record["pages"][0]["load_time"], 0.42);
  // The route /products/:id found 40 pages and checked 2, so each checked product page stands for
  // 40 / 2 = 20.
  EXPECT_EQ(record["pages"][1]["stands_for"], 20);
  EXPECT_EQ(record["pages"][3]["failure"], "HTTP 500 Internal Server Error");
  // B, C and A, the product pages counting for 20 each: (9 + 6 * 20 + 12 * 20) / 41.
  EXPECT_EQ(record["grade"]["letter"], "B");
  EXPECT_THAT(record["grade"]["rests_on"].get<std::string>(),
              HasSubstr("1 page failed and is not graded."));
  // Four merged findings remain: the footer issue on two pages, the hero issue alone, the header
  // fault on three pages and image-alt alone.
  ASSERT_EQ(record["findings"].size(), 4u);
  EXPECT_EQ(record["findings"][2]["issue"]["rule_id"], "label");
  // The three header faults differ in selector and html on each page, yet they come out as one
  // finding listing three pages.
  EXPECT_EQ(record["findings"][2]["pages"].size(), 3u);

  const std::string html = ReadFile(site() / "report.html");
  EXPECT_THAT(html, HasSubstr("HTTP 500 Internal Server Error"));
  EXPECT_THAT(html, HasSubstr("<a href=\"pages/products-1/report.html\">"));
  EXPECT_THAT(html, HasSubstr("on 3 pages"));
  // B, but beside a critical finding: not green.
  EXPECT_THAT(html, HasSubstr("class=\"grade grade-c\""));
  EXPECT_THAT(html, HasSubstr("<label for=\"page-filter\">"));
  // Summaries only: the page reports are linked, not embedded.
  EXPECT_THAT(html, Not(HasSubstr("data:image")));
  // Even the home page's own report must be larger than the whole site report.
  EXPECT_LT(html.size(), ReadFile(site() / "pages/home/report.html").size());
}

TEST_F(SiteLayerTest, JUnitHasASuitePerPageAndSarifAResultPerMergedFinding) {
  const fs::path junit = dir_.path() / "out" / "junit.xml";
  const fs::path sarif = dir_.path() / "out" / "results.sarif";
  ::testing::internal::CaptureStdout();
  // DeliverSiteCiResults returns the lines of failed gates; with no gate option set there are
  // none, and it prints where each file was written.
  const std::vector<std::string> failed =
      DeliverSiteCiResults({.junit_file = junit, .sarif_file = sarif}, site());
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(failed.empty());
  EXPECT_THAT(out, HasSubstr("JUnit results: " + junit.string()));
  EXPECT_THAT(out, HasSubstr("SARIF results: " + sarif.string()));

  const ProgramResult valid_junit = ValidateJUnit(junit);
  EXPECT_EQ(valid_junit.status, 0) << valid_junit.out << valid_junit.err << ReadFile(junit);
  // Traced: home's two tests, products-1's one and the broken page's error case make 4 tests;
  // home's t2 is the one failure, the HTTP 500 the one error, and products-2 has a suite with no
  // tests.
  EXPECT_EQ(XPath(junit, "count(/testsuites/testsuite)"), "4");
  EXPECT_EQ(XPath(junit, "string(/testsuites/@tests)"), "4");
  EXPECT_EQ(XPath(junit, "string(/testsuites/@failures)"), "1");
  EXPECT_EQ(XPath(junit, "string(/testsuites/@errors)"), "1");
  // Suites are named by page URL and follow site.json's page order.
  EXPECT_EQ(XPath(junit, "string(//testsuite[1]/@name)"), "http://127.0.0.1:8080/");
  EXPECT_EQ(XPath(junit, "string(//testsuite[4]/testcase/error/@message)"),
            "HTTP 500 Internal Server Error");

  const ProgramResult valid_sarif = ValidateSarif(sarif);
  EXPECT_EQ(valid_sarif.status, 0) << valid_sarif.out << valid_sarif.err;
  const ordered_json results = ReadJsonFile(sarif)["runs"][0]["results"];
  ASSERT_EQ(results.size(), 4u);
  // Rule issues reach SARIF with an axe/ prefix on their rule id.
  EXPECT_EQ(results[2]["ruleId"], "axe/label");
  // The label finding has one location per page, in page order, so products/2 comes last.
  ASSERT_EQ(results[2]["locations"].size(), 3u);
  EXPECT_EQ(results[2]["locations"][2]["physicalLocation"]["artifactLocation"]["uri"],
            "http://127.0.0.1:8080/products/2");
  // The footer issue is the only fixture finding on exactly two pages.
  EXPECT_EQ(results[1]["locations"].size(), 2u);
}

TEST_F(SiteLayerTest, TheGatesCountTheWholeSiteAndAMergedFindingOnce) {
  struct Case {
    const char* name;
    CiResultsOptions settings;
    std::vector<std::string> lines;
  };
  // Traced against priorities 9, 8, 7 and 5: at 9 only image-alt counts; at 7 the footer counts
  // once although it is on two pages, plus label and image-alt; at 10 nothing does; home's t2
  // fails the test gate; the fixture has no drift to fail on.
  const Case cases[] = {
      {"priority 9: image-alt",
       {.fail_on_priority = 9},
       {"Gate failed: 1 accessibility rule issue has priority 9 or more (--fail-on-priority 9)."}},
      {"priority 7: the header once",
       {.fail_on_priority = 7},
       {"Gate failed: 1 reviewed issue and 2 accessibility rule issues have priority 7 or more "
        "(--fail-on-priority 7)."}},
      {"priority 10", {.fail_on_priority = 10}, {}},
      {"tests of every page",
       {.fail_on_test_failure = true},
       {"Gate failed: 1 executed test failed (--fail-on-test-failure)."}},
      {"drift", {.fail_on_drift = true}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty vector means every gate asked for passed.
    EXPECT_EQ(DeliverSiteCiResults(c.settings, site()), c.lines);
  }
  UsageLedger ledger;
  try {
    // PublishSiteCiResults signals a failed gate by throwing GateFailure, not by returning lines.
    PublishSiteCiResults({.fail_on_test_failure = true}, site(), ledger);
    // Reaching this line means that no exception was thrown.
    ADD_FAILURE() << "a failed test passed the gate";
  } catch (const GateFailure& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("1 executed test failed"));
  }
}

TEST_F(SiteLayerTest, TheClosingLinesGiveTheCountsAndEachFailedPage) {
  // The findings' priorities 9, 8, 7 and 5 give critical 1, high 2 and medium 1; a failed page's
  // line gives its URL, its folder relative to the site, and its failure.
  EXPECT_EQ(SiteSummaryLines(site()),
            (std::vector<std::string>{
                "Pages: 3 done, 1 failed (of 4)",
                "Site findings: 4 (critical 1, high 2, medium 1, low 0)",
                "Tests: 2 passed (2 without any action), 1 failed", "Grade: B",
                "Failed page: http://127.0.0.1:8080/broken (pages/broken): HTTP 500 Internal "
                "Server Error"}));
}

// GradeOfSite weighs each page's grade by stands_for: A and C give B at equal weight, but C+ when
// C weighs five times as much; a missing grade or an unknown word like "excellent" is left out,
// and no graded page gives no letter.
TEST(SiteGradeTest, ThePagesWeighByWhatTheyStandFor) {
  struct Case {
    std::vector<std::pair<std::optional<std::string>, double>> pages;  // grade, stands for
    std::optional<std::string> letter;
  };
  const Case cases[] = {
      {{{"A", 1}, {"C", 1}}, "B"},
      {{{"A", 1}, {"C", 5}}, "C+"},
      {{{"A+", 1}, {"A", 1}}, "A"},
      {{{"F", 1}, {"D-", 1}}, "F"},
      {{{"B-", 1}, {std::nullopt, 1}, {"excellent", 1}}, "B-"},
      {{{std::nullopt, 1}}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<SitePageSummary> pages;
    for (const auto& [grade, stands_for] : c.pages) {
      pages.push_back({.grade = grade, .stands_for = stands_for});
    }
    // The letter is optional, so value_or names the expected case in a failure message.
    EXPECT_EQ(GradeOfSite(pages).letter, c.letter) << c.letter.value_or("none");
  }
}

}  // namespace
}  // namespace vantrel::testing
