#include "audit/audit_selection.h"

#include <gtest/gtest.h>

#include "tests/support/page_records.h"

namespace vantrel {
namespace {

std::vector<std::string> Audits(const AuditSelection& selection) {
  std::vector<std::string> audits;
  for (const auto& shard : selection.shards) {
    audits.push_back(shard.audit + (shard.group ? " #" + std::to_string(shard.group) : ""));
  }
  return audits;
}

const std::vector<std::string> ALWAYS_BASIC = {
    "Accessibility Audit", "Content Audit", "GDPR Audit",     "GenAI Audit", "Mobile Audit",
    "OWASP Audit",         "Privacy Audit", "Security Audit", "UI Audit",    "WCAG Audit"};

TEST(AuditSelectionTest, ConsoleAndTrafficAuditsNeedData) {
  ordered_json empty = {{"console", ordered_json::array()},
                        {"network_traffic", ordered_json::array()}};
  EXPECT_EQ(Audits(SelectAudits(Flags(), testing::PageDataOf(empty), {}, 0)), ALWAYS_BASIC);

  ordered_json with_data = {{"console", {"TypeError: x is undefined"}},
                            {"network_traffic", {{{"url", "http://127.0.0.1/a.js"}}}}};
  auto selection = SelectAudits(Flags(), testing::PageDataOf(with_data), {}, 0);
  EXPECT_EQ(selection.basic_audits, 12);
  EXPECT_EQ(selection.shards[1].audit, "Console Log Audit");
  EXPECT_EQ(selection.shards[6].audit, "Network Traffic Audit");
}

TEST(AuditSelectionTest, UiOnlyRunsUiAndDetectedPageTypes) {
  std::map<std::string, bool> initial;
  Flags all;
  for (const auto& check : all.AllSet()) initial[check] = check == "ui";
  Flags ui_only(initial);
  EXPECT_EQ(ui_only.EnabledSet(), std::set<std::string>{"ui"});
  EXPECT_EQ(ui_only.DisabledSet().size(), 14u);

  auto selection = SelectAudits(ui_only, testing::PageDataOf({{"console", {"warning"}}}),
                                {"contains_pricing", "contains_form"}, 3);
  // Page types launch in their fixed order, not the answer's.
  EXPECT_EQ(Audits(selection),
            (std::vector<std::string>{"UI Audit", "Form Audit", "Pricing Audit"}));
  EXPECT_EQ(selection.basic_audits, 1);
  EXPECT_EQ(selection.page_type_audits, 2);
  EXPECT_EQ(selection.element_audits, 0);
}

TEST(AuditSelectionTest, ElementGroupsFromShortTextsOnly) {
  ordered_json elems = ordered_json::array();
  for (int i = 0; i < 45; ++i) elems.push_back("<button>" + std::to_string(i) + "</button>");
  auto groups = GenerateElementGroups(testing::PageDataOf({{"elems", elems}}), 3, 100);
  ASSERT_EQ(groups.size(), 3u);
  for (const auto& group : groups) EXPECT_EQ(group.size(), 10u);
  EXPECT_EQ(groups[0][0], "<button>0</button>");
  EXPECT_EQ(groups[2][9], "<button>29</button>");

  ordered_json mixed = {std::string(500, 'x'), 7, "<a>keep</a>", std::string(499, 'y'), nullptr};
  auto kept = GenerateElementGroups(testing::PageDataOf({{"elems", mixed}}), 3, 100);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], (ElementGroup{"<a>keep</a>", std::string(499, 'y')}));

  EXPECT_TRUE(
      GenerateElementGroups(testing::PageDataOf({{"url", "http://127.0.0.1/"}}), 3, 100).empty());
  EXPECT_EQ(GenerateElementGroups(testing::PageDataOf({{"elems", elems}}), 3, 15).size(),
            2u);  // 15 kept: 10 + 5
}

TEST(AuditSelectionTest, ElementShardsOnePerGroupPerEnabledElementAudit) {
  std::map<std::string, bool> initial{{"element-privacy", false}};
  auto selection = SelectAudits(Flags(initial), {}, {}, 2);
  auto audits = Audits(selection);
  std::vector<std::string> tail(audits.end() - 4, audits.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "Element Accessibility Audit #1", "Element Accessibility Audit #2",
                      "Element Security Audit #1", "Element Security Audit #2"}));
  EXPECT_EQ(selection.element_audits, 2);
}

TEST(PageTypeDetectionTest, TruthyKeysInAnswerOrder) {
  ordered_json answer = {
      {"contains_form", true}, {"contains_bot_detection", true}, {"confidence", "high"}};
  auto detected = DetectedPageKinds(answer);
  EXPECT_EQ(detected, (std::vector<std::string>{"contains_form", "contains_bot_detection"}));
  EXPECT_EQ(PageTypeLabel(detected[1]), "bot detection");
  EXPECT_EQ(Audits(SelectAudits(Flags(), {}, detected, 0)).back(), "Form Audit");
  EXPECT_EQ(SelectAudits(Flags(), {}, detected, 0).page_type_audits, 1);

  ordered_json values = {{"contains_pricing", 1},        {"contains_booking", 0},
                         {"contains_careers_jobs", ""},  {"contains_search_box", "yes"},
                         {"contains_shopping_cart", {}}, {"reasoning", "a text"}};
  EXPECT_EQ(DetectedPageKinds(values),
            (std::vector<std::string>{"contains_pricing", "contains_search_box"}));
  EXPECT_TRUE(DetectedPageKinds(ordered_json::array({"contains_form"})).empty());
}

}  // namespace
}  // namespace vantrel
