// The accessibility rule checks in Chromium on fixture pages with known
// violations: which rules fail on which elements, in frames of both origins,
// on a page whose policy forbids scripts and on one that takes the engine's name;
// the results file and the boxed screenshots.
#include "page/rule_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "page/timed_capture.h"
#include "support/image.h"
#include "support/json_write.h"
#include "tests/support/browser_harness.h"
#include "tests/support/entry_names.h"
#include "tests/support/recording_log.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::BrowserHarness;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::RecordingLog;
using ::testing::UnorderedElementsAre;

// Rule id -> the targets of its elements, each as one JSON text.
std::map<std::string, std::vector<std::string>> Violations(const ordered_json& results) {
  std::map<std::string, std::vector<std::string>> violations;
  for (const auto& violation : results["violations"]) {
    auto& targets = violations[violation["id"].get<std::string>()];
    for (const auto& node : violation["nodes"]) targets.push_back(node["target"].dump());
  }
  return violations;
}

Task<ordered_json> ChecksOf(PageSession& page, const std::string& url) {
  co_await page.GoTo(url);
  co_await page.WaitForLoadState("load");
  co_return co_await RunAxe(page);
}

TEST(RuleChecksTest, KnownViolationsGiveExactlyTheirRulesOnTheirElements) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    const ordered_json results =
        co_await ChecksOf(page, harness.site().Url127() + "/rules/violations.html");
    const auto violations = Violations(results);
    std::vector<std::string> rules;
    for (const auto& [rule, targets] : violations) rules.push_back(rule);
    EXPECT_THAT(rules, ElementsAre("button-name", "color-contrast", "duplicate-id-aria",
                                   "image-alt", "label"));
    EXPECT_THAT(violations.at("image-alt"), ElementsAre(R"(["#logo"])"));
    EXPECT_THAT(violations.at("label"), ElementsAre(R"(["#unlabelled"])"));
    EXPECT_THAT(violations.at("button-name"), ElementsAre(R"(["#nameless"])"));
    EXPECT_THAT(violations.at("color-contrast"), ElementsAre(R"(["#faint"])"));
    // Duplicated ids have no selector of their own; the element shows in its HTML.
    for (const auto& violation : results["violations"]) {
      if (violation["id"] != "duplicate-id-aria") continue;
      EXPECT_EQ(violation["nodes"].size(), 1u);
      EXPECT_THAT(violation["nodes"].front()["html"].dump(), HasSubstr(R"(id=\"hint\")"));
    }
    EXPECT_EQ(results["testEngine"]["name"], "axe-core");
    EXPECT_EQ(results["toolOptions"]["runOnly"]["values"], ordered_json(AXE_RULE_TAGS));
  });
}

TEST(RuleChecksTest, CleanPagesHaveNoViolationsWhateverTheirScriptPolicy) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    const ordered_json clean =
        co_await ChecksOf(page, harness.site().Url127() + "/rules/clean.html");
    EXPECT_THAT(clean["violations"], IsEmpty());
    EXPECT_THAT(clean["passes"], ::testing::Not(IsEmpty()));

    // The driver's evaluation is not the page's script: the policy does not stop it.
    const ordered_json forbidding =
        co_await ChecksOf(page, harness.site().Url127() + "/rules/csp.html");
    EXPECT_THAT(Violations(forbidding),
                ElementsAre(::testing::Pair("image-alt", ElementsAre(R"(["#logo"])"))));
  });
}

TEST(RuleChecksTest, FramesOfEitherOriginAreChecked) {
  auto& harness = BrowserHarness::Get();
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/rules/frames.html");
    co_await page.WaitForLoadState("load");
    co_await page.WaitNetwork();  // the cross-origin frame starts after the script ran
    auto violations = Violations(co_await RunAxe(page));
    EXPECT_THAT(violations["image-alt"],
                UnorderedElementsAre(R"(["#same-origin","#framed-logo"])",
                                     R"(["#cross-origin","#framed-logo"])"));
    EXPECT_FALSE(violations.contains("frame-tested"));
  });
}

// How many pure red pixels (the highlight's border) a PNG file has.
int RedPixels(const fs::path& png) {
  const Image image = ReadImageFile(png);
  int red = 0;
  for (std::size_t i = 0; i + 2 < image.pixels.size(); i += image.channels) {
    red += image.pixels[i] == 255 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 0;
  }
  return red;
}

TEST(RuleChecksTest, ResultsAndOneBoxedScreenshotPerViolationAreWritten) {
  auto& harness = BrowserHarness::Get();
  testing::TempDir out;
  harness.Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(harness.site().Url127() + "/rules/violations.html");
    RecordingLog log;
    QuietProgress progress;
    EXPECT_TRUE(co_await RunRuleChecks(progress, page, out.path(), log));
    EXPECT_TRUE(log.Wrote("Accessibility rule checks: 5 rules violated."));
    EXPECT_EQ(
        co_await page.Evaluate("document.querySelectorAll('.screenshot-highlight-overlay').length"),
        0);
  });
  const ordered_json results = ReadJsonFile(out.path() / AXE_RESULTS_FILE);
  EXPECT_EQ(results["violations"].size(), 5u);
  EXPECT_THAT(testing::EntryNames(out.path() / RULE_SCREENSHOTS_FOLDER),
              ElementsAre("00-button-name.png", "01-color-contrast.png", "02-duplicate-id-aria.png",
                          "03-image-alt.png", "04-label.png"));
  for (const auto& name : testing::EntryNames(out.path() / RULE_SCREENSHOTS_FOLDER)) {
    EXPECT_GT(RedPixels(out.path() / RULE_SCREENSHOTS_FOLDER / name), 0) << name;
  }
}

// The engine runs in a world of its own: a page's global of the same name
// cannot hide it.
TEST(RuleChecksTest, APageThatTakesTheEnginesNameIsCheckedAllTheSame) {
  auto& harness = BrowserHarness::Get();
  testing::TempDir out;
  harness.Run([&](PageSession& page) -> Task<void> {
    const std::string url = harness.site().Url127() + "/rules/hidden-engine.html";
    CaptureOptions no_wait;
    no_wait.min_wait = std::chrono::seconds(0);
    const PageData captured = co_await ExtractContentWithTimingAndLogs(page, url, no_wait);
    RecordingLog log;
    QuietProgress progress;
    EXPECT_TRUE(co_await RunRuleChecks(progress, page, out.path(), log));
    EXPECT_THAT(log.lines, ElementsAre("Accessibility rule checks: 0 rules violated."));
    EXPECT_FALSE(captured.screenshot.value().empty());
    EXPECT_THAT(captured.page_text.value(), HasSubstr("Nothing to check"));
    EXPECT_EQ(co_await page.Evaluate("window.axe"), 42);
  });
  EXPECT_TRUE(ReadJsonFile(out.path() / AXE_RESULTS_FILE)["violations"].empty());
}

TEST(RuleChecksTest, ScreenshotNamesStayInsideTheirFolder) {
  EXPECT_EQ(RuleScreenshotName(3, "image-alt"), "03-image-alt.png");
  EXPECT_EQ(RuleScreenshotName(12, "../../etc/x y"), "12-______etc_x_y.png");
}

}  // namespace
}  // namespace vantrel
