// What the report says was checked: read from the run folder's records,
// each missing one said to be missing rather than shown as nothing.
#include "report/checked_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/json_write.h"
#include "support/run_folder.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

TEST(CheckedViewTest, ModelSpendBrowserEveryAuditThatRanAndThePhaseDurations) {
  TempDir dir;
  const auto run = dir.path();
  // UI Audit is listed twice as performed and has two issue entries, of 2 and 1.
  WriteJsonFile(run / "check_summary.json",
                {{"checks_performed", {"UI Audit", "WCAG Audit", "UI Audit", "Form Audit"}},
                 {"checks_with_issues",
                  {{{"check", "UI Audit"}, {"issues_found", 2}},
                   {{"check", "UI Audit"}, {"issues_found", 1}}}}});
  // The first model is used by two phases and the second by one; the totals mark the cost as
  // incomplete.
  WriteJsonFile(run / "usage.json", {{"entries",
                                      {{{"phase", "static-checks"}, {"model", "claude-sonnet-4-5"}},
                                       {{"phase", "feedback"}, {"model", "claude-sonnet-4-5"}},
                                       {{"phase", "summary"}, {"model", "gpt-4o"}}}},
                                     {"totals",
                                      {{"requests", 1234},
                                       {"total_tokens", 98765},
                                       {"cost", 0.4321},
                                       {"cost_complete", false}}}});
  WriteJsonFile(run / BROWSER_FILE, {{"name", "chromium"},
                                     {"executable", "/usr/bin/chromium"},
                                     {"headless", true},
                                     {"device", nullptr},
                                     {"viewport", {{"width", 1280}, {"height", 720}}}});
  WriteJsonFile(run / "meta.json", {{"created", 1000.0},
                                    {"scrape_time", 1004.5},
                                    {"static_time", 1034.5},
                                    {"feedback_time", nullptr},
                                    {"dynamic_time", 1124.5}});

  // The other two inputs are given empty.
  const ordered_json view = report::CheckedView(report::ViewInputsOf(RunFolder(run), {}, {}));
  // Each model is named once, in order of first use.
  EXPECT_EQ(view["model"], "claude-sonnet-4-5, gpt-4o");
  // The cost keeps four decimals and, because cost_complete is false, gets a note; 98765 tokens
  // and 1234 requests get thousands separators.
  EXPECT_EQ(view["spend"], "$0.4321 (some models unpriced) · 98,765 tokens in 1,234 requests");
  // The name, then the executable in parentheses, then headless; the null device adds nothing.
  EXPECT_EQ(view["browser"], "chromium (/usr/bin/chromium), headless");
  EXPECT_EQ(view["viewport"], "1280 × 720");
  // Each audit is named once, in order of first listing; UI Audit's two entries sum to 3 found,
  // while the others have no entries and read nothing found.
  EXPECT_EQ(view["audits"], ordered_json::parse(R"([
      {"name": "UI Audit", "found": true, "result": "3 found"},
      {"name": "WCAG Audit", "found": false, "result": "nothing found"},
      {"name": "Form Audit", "found": false, "result": "nothing found"}])"));
  // Each phase lasts from the previous recorded time: 1004.5 − 1000 = 4.5 s and 1034.5 − 1004.5 =
  // 30.0 s. With feedback_time null there is no feedback phase, so Tests runs from 1034.5 to
  // 1124.5, 90 s shown as 1 min 30 s.
  EXPECT_EQ(view["phases"], ordered_json::parse(R"([
      {"name": "Capture", "duration": "4.5 s"},
      {"name": "Static audits", "duration": "30.0 s"},
      {"name": "Tests", "duration": "1 min 30 s"}])"));
  // From created to the last time is 124.5 s, which past a minute is shown in whole seconds as 2
  // min 5 s.
  EXPECT_EQ(view["total_duration"], "2 min 5 s");
}

TEST(CheckedViewTest, ARunWithoutItsRecordsSaysSo) {
  TempDir dir;
  const ordered_json view =
      report::CheckedView(report::ViewInputsOf(RunFolder(dir.path()), {}, {}));
  // An empty folder holds none of the records, so each part reports its absence.
  EXPECT_EQ(view["browser"], "not recorded");
  EXPECT_EQ(view["viewport"], "not recorded");
  EXPECT_EQ(view["has_audits"], false);
  EXPECT_EQ(view["has_phases"], false);
}

}  // namespace
}  // namespace vantrel::testing
