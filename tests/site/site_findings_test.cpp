// Findings merged across the pages of a site: one finding per fault the
// pages share, with its pages; faults of one page stay their own.
#include "site/site_findings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/site/site_folder_fixture.h"

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

TEST(ElementShapeTest, LeavesOutWhatChangesFromPageToPage) {
  struct Case {
    const char* element;
    const char* shape;
  };
  // Digit runs become 0, values of href, src, srcset and action are emptied, unquoted values get
  // double quotes, and runs of spaces and newlines fold into one space. Tags, classes and other
  // values are kept apart from their digits.
  const Case cases[] = {
      {"header > form > input#search-12", "header > form > input#search-0"},
      {"li:nth-child(3) > a.item-42", "li:nth-child(0) > a.item-0"},
      {"h1.title, h2.title", "h1.title, h2.title"},
      {"a[href=\"/products/17\"]", "a[href=\"\"]"},
      {"<a href=\"/products/17?ref=9\" class=\"card\">Shoes (12)</a>",
       "<a href=\"\" class=\"card\">Shoes (0)</a>"},
      {"<img src='/img/41.png' srcset=a.png alt=\"\">", "<img src=\"\" srcset=\"\" alt=\"\">"},
      {"<h2   id=\"offer-2026\">\n  3 left</h2>", "<h2 id=\"offer-0\"> 0 left</h2>"},
      {"<form action=\"/cart/5\"><input name=\"qty\"></form>",
       "<form action=\"\"><input name=\"qty\"></form>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ElementShape(c.element), c.shape) << c.element;
}

// Labels of the pages a finding was seen on, in the finding's page order.
std::vector<std::string> Labels(const SiteFinding& finding) {
  std::vector<std::string> labels;
  for (const FindingPage& page : finding.pages) labels.push_back(page.label);
  return labels;
}

// Turns the shop fixture's pages into PageFindings input: label, URL, the AI-reviewed issues and
// the rule findings.
std::vector<PageFindings> ShopFindings() {
  std::vector<PageFindings> pages;
  for (const FixturePage& page : ThreePageShop().pages) {
    pages.push_back({page.label, page.url, page.reviewed, page.rules});
  }
  return pages;
}

TEST(MergedFindingsTest, AFaultOnEveryPageIsOneFindingWithItsPages) {
  const std::vector<SiteFinding> findings = MergedFindings(ShopFindings());
  // Faults shared between pages collapse, so only four findings remain.
  ASSERT_EQ(findings.size(), 4u);
  // The most urgent first: image-alt (9), the footer (8), the header (7), the hero (5).
  EXPECT_EQ(findings[0].issue["rule_id"], "image-alt");
  EXPECT_THAT(Labels(findings[0]), ElementsAre("products-1"));
  EXPECT_EQ(findings[1].issue["bug_title"], "Footer links have low contrast");
  EXPECT_FALSE(findings[1].rule_based);
  EXPECT_THAT(Labels(findings[1]), ElementsAre("home", "products-1"));
  EXPECT_EQ(findings[2].issue["rule_id"], "label");
  EXPECT_TRUE(findings[2].rule_based);
  EXPECT_THAT(Labels(findings[2]), ElementsAre("home", "products-1", "products-2"));
  // The first page's element stands for them all.
  EXPECT_EQ(findings[2].issue["elements"].size(), 1u);
  EXPECT_EQ(findings[2].issue["elements"][0]["selector"], "header > form > input#search-1");
  EXPECT_EQ(findings[3].issue["bug_title"], "Hero banner text is cut off");
  EXPECT_THAT(Labels(findings[3]), ElementsAre("home"));
}

TEST(MergedFindingsTest, OneRuleOnDifferentElementsOrAnotherAuditStaysApart) {
  // The base AI issue; each copy below changes one thing to show which differences keep findings
  // apart.
  ordered_json issue = TestIssue("Button has low contrast", 6);
  issue["audit"] = "Accessibility Audit";
  issue["possibly_relevant_page_elements"] = "button#buy-1";
  ordered_json other_element = issue;
  other_element["possibly_relevant_page_elements"] = "nav button.menu";
  ordered_json other_audit = issue;
  other_audit["audit"] = "Visual Audit";
  // Only the element's number and the title's case and spacing differ, so this copy merges with
  // the base issue.
  ordered_json renumbered = issue;
  renumbered["possibly_relevant_page_elements"] = "button#buy-2";
  renumbered["bug_title"] = "button has  low contrast";
  // Page a has the base issue, another element, and the label rule on two elements. Page b has the
  // other audit, the renumbered copy, and label on one element.
  const std::vector<PageFindings> pages = {
      {"a",
       "http://x.test/a",
       {issue, other_element},
       {RuleFinding("label", 7,
                    {{"input#q", "<input id=\"q\">"}, {"select#size", "<select id=\"size\">"}})}},
      {"b",
       "http://x.test/b",
       {other_audit, renumbered},
       {RuleFinding("label", 7, {{"select#size", "<select id=\"size\">"}})}},
  };
  const std::vector<SiteFinding> findings = MergedFindings(pages);
  // Five findings: label on select#size (a, b), label on input#q (a), the button (a, b), the nav
  // button (a) and the other audit (b).
  ASSERT_EQ(findings.size(), 5u);
  // label on select#size is on both pages, on input#q on one.
  EXPECT_EQ(findings[0].issue["elements"][0]["selector"], "select#size");
  EXPECT_THAT(Labels(findings[0]), ElementsAre("a", "b"));
  EXPECT_THAT(Labels(findings[1]), ElementsAre("a"));
  // The renumbered button and the title in other case are the first page's finding.
  EXPECT_EQ(findings[2].issue["possibly_relevant_page_elements"], "button#buy-1");
  EXPECT_THAT(Labels(findings[2]), ElementsAre("a", "b"));
  EXPECT_THAT(Labels(findings[3]), ElementsAre("a"));
  EXPECT_EQ(findings[4].issue["audit"], "Visual Audit");
  EXPECT_THAT(Labels(findings[4]), ElementsAre("b"));
}

}  // namespace
}  // namespace vantrel::testing
