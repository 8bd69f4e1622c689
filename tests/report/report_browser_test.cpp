// The finished report in a real headless Chromium: a run with issues,
// persona feedback and two executed tests opens with every picture drawn,
// fetches nothing from the network, and its filters work.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report/report_record.h"
#include "report/report_render.h"
#include "tests/browser/browser_test_support.h"
#include "tests/support/browser_harness.h"
#include "tests/support/recording_log.h"
#include "tests/support/report_fixtures.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A run as the phases leave it.
std::string RenderedRun(const fs::path& run) {
  WriteSavedPage(run, "http://127.0.0.1:9/shop");
  ordered_json console_issue = TestIssue("Console error on load", 9, "Console Log Tester");
  console_issue["bug_type"] = {"console-logs"};
  console_issue["image_url"] = "images/aisha.jpg";
  ordered_json reviewed = ReviewedIssues({TestIssue("Low contrast button text", 3), console_issue});
  WriteJsonFile(run / "feedback.json",
                {{"overall_score", 7},
                 {"overall_design_score", "8"},
                 {"overall_usability_score", 6},
                 {"overall_feedback_summary", "A clear shop page."},
                 {"user_persona_feedback",
                  {{{"key", "GENERAL"},
                    {"name", "Priya Raman"},
                    {"age", "29"},
                    {"image_url", "images/technologist_female.jpg"},
                    {"persona_score", 8},
                    {"persona_feedback_summary", "I found what I needed quickly."}},
                   {{"key", "k1"},
                    {"name", "Walter Brooks"},
                    {"age", 67},
                    {"image_url", "images/older_white_male.jpg"},
                    {"persona_score", 5}}}}});
  WriteJsonFile(run / "summary.json",
                {{"quality_overview_sentance", "Sound page with one console error."},
                 {"letter_grade", "B+"}});
  WriteTestFolder(run, "checkout", "Checkout opens", true,
                  {{0, "test", "start", nullptr},
                   {1, "setup", "Open the shop", Action("go_to_url", "start on the shop")},
                   {2, "test", "Add to cart", Action("click_element", "the add button")},
                   {3, "test", "Open the cart", Action("click_element", "the cart link")}},
                  1280);
  WriteTestFolder(run, "search", "Search finds shoes", false,
                  {{0, "test", "start", nullptr},
                   {1, "test", "Search for shoes", Action("input_text", "the search box")}},
                  1280);
  ordered_json record = report::Generate({.label = "HOME",
                                          .screenshot_path = run / "screenshot.png",
                                          .domcontentloaded_timing = 0.42,
                                          .url = "http://127.0.0.1:9/shop",
                                          .issues_reviewed = reviewed,
                                          .out_dir = run,
                                          .brand_name = "Vantrel",
                                          .brand_icon = "https://vantrel.dev/logo.png",
                                          .brand_url = "https://vantrel.dev",
                                          .brand_report_headline = "AI Test Report",
                                          .target_name = "Shop",
                                          .target_icon_url = "https://shop.example/icon.png"});
  RecordingLog log;
  ::testing::internal::CaptureStdout();
  auto address = report::Render(log, record, report::REPORT_TEMPLATE, run, false);
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(address.has_value());
  return address.value_or("");
}

constexpr const char* INSPECT = R"(async () => {
  // Lazy pictures are asked for at once: every one must decode.
  await Promise.all([...document.images].map((img) => {
    img.loading = 'eager';
    return img.decode().catch(() => {});
  }));
  const shown = () => [...document.querySelectorAll('.issue')].filter((i) => !i.hidden).length;
  const type = document.getElementById('filter-type');
  type.value = 'console-logs';
  type.dispatchEvent(new Event('change'));
  const filtered = shown();
  type.value = '';
  type.dispatchEvent(new Event('change'));
  const images = [...document.images].map((img) => ({src: img.src.slice(0, 40), width: img.naturalWidth, alt: img.alt}));
  // A step thumbnail opens larger on one click.
  document.querySelector('.thumb').click();
  const large = document.querySelector('#viewer img');
  await large.decode();
  return {
    images,
    viewer: document.getElementById('viewer').classList.contains('open') ? large.naturalWidth : 0,
    resources: performance.getEntriesByType('resource').map((entry) => entry.name),
    grade: document.querySelector('.grade').textContent.trim(),
    text: document.body.innerText,
    filtered, all: shown(),
  };
})";

TEST(ReportBrowserTest, OpensWithEveryPictureAndNoNetworkRequest) {
  TempFolder run;
  const std::string address = RenderedRun(run.path());
  std::vector<std::string> requests;
  std::vector<std::string> failed;
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    auto subscription = ObservePageEvents(page, [&](const std::string& method, const json& params) {
      if (method == "request" || method == "requestFailed") {
        (method == "request" ? requests : failed).push_back(params.dump());
      }
    });
    co_await page.GoTo(address);
    json seen = co_await page.Evaluate(INSPECT);
    page.page().connection()->Unsubscribe(subscription);

    EXPECT_EQ(seen["grade"], "B+");
    const std::string text = seen["text"];
    for (const char* expected :
         {"Console error on load", "Low contrast button text", "Priya Raman", "Walter Brooks",
          "Checkout opens", "1. (setup) Open the shop", "3. Open the cart", "Shop"}) {
      EXPECT_THAT(text, HasSubstr(expected));
    }
    EXPECT_LT(text.find("Console error on load"), text.find("Low contrast button text"));
    EXPECT_EQ(seen["filtered"], 1);
    EXPECT_EQ(seen["viewer"], 1280);
    EXPECT_EQ(seen["all"], 2);
    int step_shots = 0;
    for (const auto& image : seen["images"]) {
      EXPECT_GT(image["width"].get<int>(), 0) << image.dump();
      EXPECT_THAT(image["src"].get<std::string>(), ::testing::StartsWith("data:image/"));
      if (image["alt"].get<std::string>().starts_with("Screenshot after step")) ++step_shots;
    }
    EXPECT_EQ(step_shots, 4);  // three steps of one test, one of the other
    EXPECT_TRUE(seen["resources"].empty()) << seen["resources"].dump();
  });
  EXPECT_TRUE(failed.empty()) << (failed.empty() ? "" : failed[0]);
  // The document itself is the only request.
  EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
}  // namespace vantrel::testing
