// The site report in a real headless Chromium: its script filters the pages
// table by address or route and by state, says how many rows are shown,
// sorts by a column both ways, and the page's form fields have labels and
// its headings go down one level at a time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "site/site_layer.h"
#include "tests/site/site_folder_fixture.h"
#include "tests/support/browser_harness.h"
#include "tests/support/test_files.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The script sets each filter's value and fires the input or change event the report listens for,
// clears it before the next one so that filters never combine, reads visible rows through
// checkVisibility, clicks the same sort button twice, and returns everything as one JSON object.
constexpr const char* USE_THE_TABLE = R"(async () => {
  const rows = () => [...document.querySelectorAll('#pages-table tbody tr')];
  const shown = () => ({
    count: document.getElementById('pages-shown').textContent,
    urls: rows().filter((row) => row.checkVisibility()).map((row) => row.dataset.url),
  });
  const seen = {initial: shown()};
  const text = document.getElementById('page-filter');
  text.value = 'PRODUCTS';
  text.dispatchEvent(new Event('input'));
  seen.by_text = shown();
  text.value = '';
  text.dispatchEvent(new Event('input'));
  const state = document.getElementById('state-filter');
  state.value = 'failed';
  state.dispatchEvent(new Event('change'));
  seen.by_state = shown();
  state.value = '';
  state.dispatchEvent(new Event('change'));
  const sort = (key) => {
    const button = document.querySelector(`button[data-key="${key}"]`);
    button.click();
    return {order: rows().map((row) => row.dataset.url),
            aria: button.parentNode.getAttribute('aria-sort')};
  };
  seen.up = sort('rules');
  seen.down = sort('rules');
  seen.unlabelled = [...document.querySelectorAll('input, select')]
      .filter((field) => !document.querySelector(`label[for="${field.id}"]`)).length;
  seen.headings = [...document.querySelectorAll('h1, h2, h3')].map((h) => Number(h.tagName[1]));
  return seen;
})";

TEST(SiteReportBrowserTest, ThePagesTableFiltersAndSortsAndSaysHowManyItShows) {
  TempDir dir;
  // Here the temporary directory is itself the site folder.
  WriteSiteFolder(dir.path(), ThreePageShop());
  ::testing::internal::CaptureStdout();
  const std::string address = WriteSiteReport(dir.path());
  ::testing::internal::GetCapturedStdout();
  const std::string origin = "http://127.0.0.1:8080";
  // The lambda runs as a coroutine in the harness's headless Chromium, opening the file URL that
  // WriteSiteReport returned.
  BrowserHarness::Get().Run([&](PageSession& page) -> Task<void> {
    co_await page.GoTo(address);
    const json seen = co_await page.Evaluate(USE_THE_TABLE);

    EXPECT_EQ(seen["initial"]["count"], "Showing 4 of 4 pages");
    // The filter text 'PRODUCTS' is in capitals and still matches both product URLs, so the filter
    // ignores case.
    EXPECT_EQ(seen["by_text"]["count"], "Showing 2 of 4 pages");
    EXPECT_THAT(seen["by_text"]["urls"],
                ElementsAre(origin + "/products/1", origin + "/products/2"));
    EXPECT_EQ(seen["by_state"]["count"], "Showing 1 of 4 pages");
    EXPECT_THAT(seen["by_state"]["urls"], ElementsAre(origin + "/broken"));
    // Rule findings: home 1, products/1 2, products/2 1, broken 0; ties keep their order.
    EXPECT_THAT(seen["up"]["order"], ElementsAre(origin + "/broken", origin + "/",
                                                 origin + "/products/2", origin + "/products/1"));
    EXPECT_EQ(seen["up"]["aria"], "ascending");
    // The second click reverses the order by count, yet the tied home and products/2 keep their
    // original order instead of swapping.
    EXPECT_THAT(seen["down"]["order"], ElementsAre(origin + "/products/1", origin + "/",
                                                   origin + "/products/2", origin + "/broken"));
    EXPECT_EQ(seen["down"]["aria"], "descending");
    EXPECT_EQ(seen["unlabelled"], 0);
    // Starting from 0, each heading may be at most one level deeper than the one before, so no
    // level is skipped on the way down.
    int previous = 0;
    for (const auto& level : seen["headings"]) {
      EXPECT_LE(level.get<int>(), previous + 1) << seen["headings"].dump();
      previous = level.get<int>();
    }
    EXPECT_EQ(seen["headings"][0], 1);
  });
}

}  // namespace
}  // namespace vantrel::testing
