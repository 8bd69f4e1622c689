// The finished report in a real headless Chromium: a run with issues,
// persona feedback and two executed tests opens with every picture drawn
// (also in closed drawers and in the print variant), fetches nothing from the
// network, its filters change what is visible, and a failed test comes first
// with its failing step marked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "page/rule_checks.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/summary.h"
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
  // The console issue, priority 9, is the one critical issue that the band filter and the badge
  // checks count; its console-logs type is what the type filter selects.
  ordered_json console_issue = TestIssue("Console error on load", 9, "Console Log Tester");
  console_issue["bug_type"] = {"console-logs"};
  console_issue["image_url"] = "images/aisha.jpg";
  // The reviewed issues list the priority 3 issue first, yet the page is expected to show the
  // console issue before it.
  ordered_json reviewed = ReviewedIssues({TestIssue("Low contrast button text", 3), console_issue});
  // The feedback mixes texts and numbers for scores and ages, and its third persona repeats the
  // first one's picture; the page must still give each persona a distinct picture.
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
                    {"gender", "female"},
                    {"persona_score", 8},
                    {"persona_feedback_summary", "I found what I needed quickly."}},
                   {{"key", "k1"},
                    {"name", "Walter Brooks"},
                    {"age", 67},
                    {"image_url", "images/older_white_male.jpg"},
                    {"persona_score", 5}},
                   // The same picture as Priya's, as answers often give: she gets another.
                   {{"key", "GENERAL"},
                    {"name", "Mara Lind"},
                    {"age", "71"},
                    {"gender", "female"},
                    {"image_url", "images/technologist_female.jpg"},
                    {"persona_score", 6}}}}});
  // The summary's B+ grade is shown as given, but its badge must not be green while a critical
  // issue exists.
  WriteJsonFile(run / "summary.json",
                {{"quality_overview_sentance", "Sound page with one console error."},
                 {"letter_grade", "B+"}});
  // A passed test: step 0 has no action and steps 1 to 3 have one each, which matches the three
  // after-step pictures counted later for this test.
  WriteTestFolder(run, "checkout", "Checkout opens", true,
                  {{0, "test", "start", nullptr},
                   {1, "setup", "Open the shop", Action("go_to_url", "start on the shop")},
                   {2, "test", "Add to cart", Action("click_element", "the add button")},
                   {3, "test", "Open the cart", Action("click_element", "the cart link")}},
                  1280);
  // The blank makes the folder "search%20shoes", which a URL would read as a blank.
  const fs::path failed = WriteTestFolder(
      run, "search shoes", "Search finds shoes", false,
      {{0, "test", "start", nullptr},
       {1, "test", "Search for shoes", Action("input_text", "the search box")},
       {2, "test", "See the results", Action("click_element", "the search button")}},
      1280);
  // A replay file in the failed test's folder is what its video link points to.
  WriteFile(failed / "replay.mp4", "video");
  // A rule violation with the engine's long fix text and a selector as typed.
  WriteJsonFile(
      run / "rule_issues.json",
      {{{"bug_title", "Form elements must have labels"},
        {"bug_type", {"Accessibility", "WCAG 2.0 A"}},
        {"bug_priority", 7},
        {"bug_reasoning_why_a_bug", "Ensures every form element has a label"},
        {"suggested_fix",
         "Fix any of the following:\n  Element does not have an implicit (wrapped) "
         "<label>\n  Element does not have an explicit <label>\n  aria-label attribute "
         "does not exist or is empty"},
        {"rule_based", true},
        {"rule_id", "label"},
        {"impact", "serious"},
        {"wcag", {"4.1.2"}},
        {"help_url", "https://dequeuniversity.com/rules/axe/4.10/label"},
        {"elements",
         {{{"selector", "#Search > input[name=\"Query\"]"}, {"html", "<input name=\"Query\">"}}}},
        {"elements_total", 1}}});
  // The brand and target icons are given as web addresses, so the later checks that nothing was
  // fetched cover them too.
  report::ReportRecord record =
      report::Generate({.label = "HOME",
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
  // The rendering's standard output is captured and thrown away; its messages go to the recording
  // log.
  RecordingLog log;
  ::testing::internal::CaptureStdout();
  // With opening in a browser turned off, Render gives back the address of the written report, if
  // there is one.
  auto address = report::Render(
      log, report::ViewInputsOf(RunFolder(run), record, summary::Read(RunFolder(run))),
      report::REPORT_TEMPLATE, {.open_in_browser = false});
  ::testing::internal::GetCapturedStdout();
  // A missing address fails the test but still returns an empty text, so the caller goes on.
  EXPECT_TRUE(address.has_value());
  return address.value_or("");
}

// The script runs in the page and returns one object. Pictures are awaited with decode errors
// swallowed, so a broken one shows width 0, and their sources are cut to 30 characters. Filters
// are set one after another on the live page, each followed by a change event. The type filter is
// reset afterwards, so the later lookups see every card. choose gives null when its select is
// missing.
constexpr const char* INSPECT = R"(async () => {
  // Hidden by display, by a closed drawer or by an ancestor: not visible.
  const visible = (element) => !!element && element.checkVisibility();
  // Every picture, also those in closed drawers, must decode.
  const images = await Promise.all([...document.images].map(async (img) => {
    await img.decode().catch(() => {});
    return {src: img.src.slice(0, 30), width: img.naturalWidth, alt: img.alt,
            shown: visible(img)};
  }));
  const cards = () => [...document.querySelectorAll('.issue')].filter(visible).length;
  const choose = (id, value) => {
    const select = document.getElementById(id);
    if (!select) return null;
    select.value = value;
    select.dispatchEvent(new Event('change'));
    return {cards: cards(), count: document.getElementById('filter-count').textContent,
            none: visible(document.getElementById('no-match'))};
  };
  const filters = {
    critical: choose('filter-band', 'critical'),
    medium: choose('filter-band', 'medium'),
    all: choose('filter-band', ''),
    console: choose('filter-type', 'console-logs'),
  };
  choose('filter-type', '');
  const tests = [...document.querySelectorAll('.test')].map((test) => {
    const video = test.querySelector('a[href$="replay.mp4"]');
    return {
      name: test.querySelector('h3').textContent,
      failing: [...test.querySelectorAll('.step.failing b')].map((b) => b.textContent),
      open: test.querySelector('details.steps-drawer').open,
      video: video ? video.getAttribute('href') : '',
    };
  });
  const personas = [...document.querySelectorAll('.persona img')].map((img) => img.src);
  return {
    images, filters, tests,
    distinct_personas: new Set(personas).size, personas: personas.length,
    resources: performance.getEntriesByType('resource').map((entry) => entry.name),
    grade: document.querySelector('.grade').textContent.trim(),
    grade_class: document.querySelector('.grade').className,
    linked_notice: !!document.getElementById('linked-notice'),
    text: document.body.innerText,
  };
})";

// Every picture of one page decoded from the page itself.
void ExpectEveryPictureDecodes(const json& seen, const std::string& page) {
  // An empty picture list would pass the loop below, so it fails here first.
  EXPECT_FALSE(seen["images"].empty()) << page;
  for (const auto& image : seen["images"]) {
    EXPECT_GT(image["width"].get<int>(), 0) << page << image.dump();
    // A data:image/ source means the picture is carried inside the page rather than fetched.
    EXPECT_THAT(image["src"].get<std::string>(), ::testing::StartsWith("data:image/")) << page;
  }
}

TEST(ReportBrowserTest, FiltersPicturesAndTestEvidenceInTheReportAndItsPrintVariant) {
  TempFolder run;
  const std::string address = RenderedRun(run.path());
  std::vector<std::string> requests;
  std::vector<std::string> failed;
  // The harness runs the coroutine in one page; request and requestFailed events are kept as
  // dumped parameters.
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    auto subscription = ObservePageEvents(page, [&](const std::string& method, const json& params) {
      if (method == "request" || method == "requestFailed") {
        (method == "request" ? requests : failed).push_back(params.dump());
      }
    });
    co_await page.GoTo(address);
    json seen = co_await page.Evaluate(INSPECT);
    // Listening stops after the first inspection, so the request lists hold only what loading the
    // report did, not the later file views.
    page.page().connection()->Unsubscribe(subscription);

    EXPECT_EQ(seen["grade"], "B+");
    // The class must contain grade-c even with a B+ grade, because of the critical issue.
    EXPECT_THAT(seen["grade_class"].get<std::string>(), HasSubstr("grade-c"))
        << "no green badge beside a critical issue";
    const std::string text = seen["text"];
    for (const char* expected :
         {"Console error on load", "Low contrast button text", "Priya Raman", "Walter Brooks",
          "Checkout opens", "Shop", "1 critical issue(s) found", "What was checked",
          "The test failed at this step."}) {
      EXPECT_THAT(text, HasSubstr(expected));
    }
    // The priority 9 issue appears before the priority 3 one in the page text.
    EXPECT_LT(text.find("Console error on load"), text.find("Low contrast button text"));

    // Filters change what is visible, and the count says the same.
    EXPECT_EQ(seen["filters"]["critical"]["cards"], 1);
    // The count line gives visible and total cards: the critical band shows one of the two.
    EXPECT_EQ(seen["filters"]["critical"]["count"], "1 of 2 shown");
    EXPECT_EQ(seen["filters"]["medium"]["cards"], 0);
    // With no medium issue no card shows, and the no-match notice becomes visible instead.
    EXPECT_EQ(seen["filters"]["medium"]["none"], true);
    EXPECT_EQ(seen["filters"]["all"]["cards"], 2);
    EXPECT_EQ(seen["filters"]["console"]["cards"], 1);

    // The failed test first, open on its failing step, its video linked.
    EXPECT_EQ(seen["tests"].size(), 2u);
    // Stops here on a wrong count, so the indexed checks below do not run on missing tests.
    if (seen["tests"].size() != 2) co_return;
    EXPECT_EQ(seen["tests"][0]["name"], "Search finds shoes");
    // Only the failed test's step 2 is marked as failing, labelled with its number.
    EXPECT_EQ(seen["tests"][0]["failing"], json::array({"2. See the results"}));
    EXPECT_EQ(seen["tests"][0]["open"], true);
    // The folder name already holds %20, and the link encodes its percent sign again as %25,
    // giving %2520.
    EXPECT_EQ(seen["tests"][0]["video"], "ai_exec_results/search%2520shoes/replay.mp4");
    EXPECT_EQ(seen["tests"][1]["failing"], json::array());
    EXPECT_EQ(seen["tests"][1]["open"], false) << "a passed test's steps start closed";

    // Each persona its own picture.
    EXPECT_EQ(seen["personas"], 3);
    // Three personas and three distinct sources: the repeated picture was replaced for the third
    // persona.
    EXPECT_EQ(seen["distinct_personas"], 3);

    // We sell accessibility checks: our own rule checks find nothing on the
    // report, with every drawer open.
    co_await page.Evaluate(
        "() => document.querySelectorAll('details').forEach((d) => { d.open = true; })");
    const ordered_json checked = co_await RunAxe(page);
    EXPECT_EQ(checked["violations"], ordered_json::array()) << checked["violations"].dump();
    const json selector = co_await page.Evaluate(
        "() => { const c = document.querySelector('code.selector'); return [c.innerText, "
        "c.getBoundingClientRect().width > 0]; }");
    // The selector text keeps its quotes and its >, and the code element has a width, so it is
    // laid out on the page.
    EXPECT_EQ(selector, json::array({"#Search > input[name=\"Query\"]", true}))
        << "a selector reads as typed";

    ExpectEveryPictureDecodes(seen, "report.html");
    // Pictures that are not visible sit in closed drawers; those whose alt starts with "Page after
    // step" are the test step pictures.
    int in_closed_drawers = 0, after_step = 0;
    for (const auto& image : seen["images"]) {
      if (!image["shown"].get<bool>()) ++in_closed_drawers;
      if (image["alt"].get<std::string>().starts_with("Page after step")) ++after_step;
    }
    EXPECT_EQ(after_step, 5) << "three steps of one test, two of the other";
    EXPECT_GT(in_closed_drawers, 0) << "the passed test's pictures were checked while closed";
    EXPECT_FALSE(seen["linked_notice"]);
    // No resource entry means the page loaded nothing beyond the document.
    EXPECT_TRUE(seen["resources"].empty()) << seen["resources"].dump();

    // The print variant holds its pictures too, every drawer open.
    co_await page.GoTo("file://" + (run.path() / "report_pdf.html").string());
    json print = co_await page.Evaluate(INSPECT);
    ExpectEveryPictureDecodes(print, "report_pdf.html");
    EXPECT_EQ(print["images"].size(), seen["images"].size());
    for (const auto& image : print["images"])
      EXPECT_TRUE(image["shown"].get<bool>()) << image.dump();
    EXPECT_FALSE(print["linked_notice"]);

    // The linked copy says that it needs its folder.
    co_await page.GoTo("file://" + (run.path() / "report_full.html").string());
    json linked = co_await page.Evaluate(INSPECT);
    EXPECT_TRUE(linked["linked_notice"]);
    EXPECT_EQ(linked["images"].size(), seen["images"].size());
    for (const auto& image : linked["images"]) EXPECT_GT(image["width"], 0) << image.dump();
  });
  // No request from the first load may have failed.
  EXPECT_TRUE(failed.empty()) << (failed.empty() ? "" : failed[0]);
  // The document itself is the only request of the report.
  EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
}  // namespace vantrel::testing
