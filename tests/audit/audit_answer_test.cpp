#include <gtest/gtest.h>

#include "audit/audit_shard.h"
#include "audit/prompts/check_prompts.h"
#include "tests/support/issue_fixtures.h"
#include "tests/support/page_records.h"
#include "tests/support/recording_log.h"

namespace vantrel {
namespace {

struct PageFixture {
  PageData page_data = testing::PageDataOf(
      {{"imgB64", "VIEW"},
       {"full_imgB64", "FULL"},
       {"small_imgB64", "SMALL"},
       {"console", {"first", "second"}},
       {"network_traffic", {{{"url", "http://127.0.0.1/x"}, {"status", 200}}}}});
  std::vector<ElementGroup> groups = {{"<a>one</a>", "<b>two</b>"}};
  AuditContext context;
  PageFixture() {
    context.page_data = &page_data;
    context.main_screenshot = "FULL";
    context.manager_prompt = "Focus on the checkout.";
    context.element_groups = &groups;
    context.app_name = "Shop";
    context.url = "http://127.0.0.1/shop";
  }
};

TEST(AuditAnswerTest, ObjectArrayAndOtherAnswers) {
  PageFixture page;
  auto one = ParseAuditAnswer(ordered_json{{"bug_title", "Low contrast"}}, "UI Audit", "Aiden",
                              page.context);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), 1u);
  auto none = ParseAuditAnswer(ordered_json::array(), "UI Audit", "Aiden", page.context);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  // Text without JSON reaches the checker as an empty text value.
  EXPECT_FALSE(ParseAuditAnswer(ordered_json(""), "UI Audit", "Aiden", page.context));
  EXPECT_FALSE(ParseAuditAnswer(std::nullopt, "UI Audit", "Aiden", page.context));
  EXPECT_FALSE(ParseAuditAnswer(ordered_json(5), "UI Audit", "Aiden", page.context));

  ordered_json mixed = {{{"bug_title", "kept"}}, {{"title", "no bug_title"}}, "text", 3};
  auto kept = ParseAuditAnswer(mixed, "UI Audit", "Aiden", page.context);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ(ToJson((*kept)[0])["bug_title"], "kept");
}

TEST(AuditAnswerTest, CheckerFieldsAlwaysSetAnswerFieldsKept) {
  PageFixture page;
  ordered_json answer = {{{"bug_title", "own"},
                          {"byline", "Mine"},
                          {"app", "Other"},
                          {"url", "http://127.0.0.1/own"},
                          {"tester", "Someone"},
                          {"audit", "Wrong"},
                          {"test_source", "Wrong"}},
                         {{"bug_title", "bare"}}};
  ordered_json issues = ToJson(*ParseAuditAnswer(answer, "Form Audit", "Isabella", page.context));
  EXPECT_EQ(issues[0]["tester"], "Isabella");
  EXPECT_EQ(issues[0]["audit"], "Form Audit");
  EXPECT_EQ(issues[0]["test_source"], "Form Audit");
  EXPECT_EQ(issues[0]["byline"], "Mine");
  EXPECT_EQ(issues[0]["app"], "Other");
  EXPECT_EQ(issues[0]["url"], "http://127.0.0.1/own");
  EXPECT_EQ(issues[1]["byline"], "Automated Analysis");
  EXPECT_EQ(issues[1]["app"], "Shop");
  EXPECT_EQ(issues[1]["url"], "http://127.0.0.1/shop");
}

TEST(AuditRequestTest, EachAuditGetsItsImageTesterAndData) {
  PageFixture page;
  struct Case {
    Shard shard;
    std::optional<std::string> image;
    std::string tester;
    std::string data;
  };
  const Case cases[] = {
      {{"Accessibility Audit", 0}, "FULL", "Alejandro", ""},
      {{"Mobile Audit", 0}, "SMALL", "Mia", ""},
      {{"Console Log Audit", 0},
       std::nullopt,
       "Console Log Tester",
       "\n\nCONSOLE LOGS TO ANALYZE:\nfirst\nsecond"},
      {{"Network Traffic Audit", 0},
       std::nullopt,
       "Network Traffic Tester",
       "\n\nNETWORK TRAFFIC LOGS TO ANALYZE:\n[\n  {\n    \"url\": \"http://127.0.0.1/x\",\n    "
       "\"status\": 200\n  }\n]"},
      {{"Element Privacy Audit", 1},
       "FULL",
       "AI Tester",
       "\n\nELEMENTS TO ANALYZE:\n[\n  \"<a>one</a>\",\n  \"<b>two</b>\"\n]"},
      {{"Form Audit", 0}, "FULL", "Isabella", ""},
  };
  for (const auto& c : cases) {
    ShardRequest request = BuildShardRequest(c.shard, page.context);
    EXPECT_EQ(request.image, c.image) << c.shard.audit;
    EXPECT_EQ(request.tester, c.tester) << c.shard.audit;
    std::string tail = JsonInstructions() + c.data;
    ASSERT_GE(request.prompt.size(), tail.size());
    EXPECT_EQ(request.prompt.substr(request.prompt.size() - tail.size()), tail) << c.shard.audit;
    EXPECT_NE(request.prompt.find(ManagerPrompt("Focus on the checkout.")), std::string::npos);
  }
  page.page_data.small_screenshot = "";
  EXPECT_EQ(BuildShardRequest({"Mobile Audit", 0}, page.context).image, "FULL");
}

TEST(CheckPromptsTest, ManagerBlockAndAnswerFormat) {
  EXPECT_EQ(ManagerPrompt(std::nullopt), "");
  EXPECT_EQ(ManagerPrompt(""), "");
  std::string block = ManagerPrompt("Only report contrast.");
  EXPECT_TRUE(
      block.starts_with("\nIMPORTANT MESSAGE FROM YOUR MANAGER:\nOnly report contrast.\n\n"));
  EXPECT_TRUE(block.ends_with("\n"));

  std::string format = JsonInstructions();
  for (const char* part :
       {"CRITICAL INSTRUCTIONS:", "IGNORE THESE ISSUES (DO NOT REPORT):", "\"Skip to content\"",
        "IMPORTANT: Return any issues you find in this exact JSON format:",
        "\"image_url\": \"screenshot.png\"", "If no issues are found, return an empty array: []"}) {
    EXPECT_NE(format.find(part), std::string::npos) << part;
  }
  std::string detect = DetectPageTypesPrompt("Be brief.");
  EXPECT_NE(detect.find("HIGH CONFIDENCE"), std::string::npos);
  EXPECT_LT(detect.find("\"contains_form\""), detect.find("\"contains_addresses_shipping\""));
  EXPECT_TRUE(detect.ends_with(ManagerPrompt("Be brief.")));
  EXPECT_TRUE(DeduplicationPrompt(ordered_json::array(), "Merge more.")
                  .ends_with("\n\nMANAGER INSTRUCTION:\nMerge more."));
  EXPECT_TRUE(ExecutiveSummaryPrompt(ordered_json::array(), "Be short.")
                  .ends_with("\n\nMANAGER INSTRUCTION: Be short."));
}

// One answer may add only so much to a run: a flood of issues (each one a
// review later) keeps its first ones, and the audit is named.
TEST(AuditAnswerTest, AnAnswerAddsAtMostTheBoundedIssues) {
  struct Case {
    const char* name;
    std::size_t count;
    std::size_t text_bytes;  // the size of each issue's description
    std::size_t kept;
  };
  const Case cases[] = {
      {"a page's handful", 7, 100, 7},
      {"more issues than an audit may add", 17775, 100, MAX_ISSUES_PER_AUDIT},
      {"fewer issues, but large ones", 20, 60 * 1024, 4},  // 4 x 60 KB fit in 256 KB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ordered_json> issues(
        c.count, {{"bug_title", "Overlap"}, {"bug_description", std::string(c.text_bytes, 'x')}});
    testing::RecordingLog log;
    const std::vector<Issue> kept = BoundedIssues(testing::IssuesOf(issues), "UI Audit", log);
    EXPECT_EQ(kept.size(), c.kept);
    if (c.kept == c.count) {
      EXPECT_TRUE(log.lines.empty());
    } else {
      EXPECT_TRUE(log.Wrote("WARNING: The UI Audit answered " + std::to_string(c.count) +
                            " issues; the first " + std::to_string(c.kept) +
                            " are kept (at most 50 issues and 256 KB per audit)."));
    }
  }
}

}  // namespace
}  // namespace vantrel
