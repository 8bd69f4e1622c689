// rule_checks_bench: what the accessibility rule checks add to a capture.
// On the capture bench's large page (1,000 rows, about 6,250 elements) and
// the fixture login page it loads the page afresh for each run and measures,
// in one browser, the median of
//   extract: ExtractDom as the capture calls it,
//   rules:   RunAxe as the scrape phase calls it (injection into every
//            frame, the run, the transfer of the result),
// and prints rules / extract for each page.
// usage: rule_checks_bench [runs]   (default 5 a page)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "browser/driver/driver.h"
#include "browser/page_session.h"
#include "page/dom_extraction.h"
#include "page/rule_checks.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

using bench::Clock;
using bench::Median;
using bench::MillisSince;

struct Timings {
  std::string page;
  int elements = 0;
  std::size_t violations = 0;
  double extract = 0;
  double rules = 0;
};

Task<Timings> Measure(PageSession& page, const std::string& name, const std::string& url,
                      int runs) {
  std::vector<double> extract, rules;
  Timings timings{.page = name};
  for (int run = 0; run < runs; ++run) {
    co_await page.GoTo(url);
    co_await page.WaitForLoadState("load");
    auto start = Clock::now();
    const ordered_json dom = co_await ExtractDom(page, 0);
    extract.push_back(MillisSince(start));
    timings.elements = dom["counters"].value("elements", 0);

    start = Clock::now();
    const ordered_json results = co_await RunAxe(page);
    rules.push_back(MillisSince(start));
    timings.violations = results["violations"].size();
  }
  timings.extract = Median(extract);
  timings.rules = Median(rules);
  co_return timings;
}

Task<void> Bench(int runs) {
  testing::FixtureSiteProcess site;
  DriverHandle driver = co_await driver::Driver::Start();
  driver::Browser browser =
      co_await driver->playwright()
          .Engine("chromium")
          .Launch({{"executablePath", "/usr/bin/chromium"}, {"headless", true}});
  driver::BrowserContext context =
      co_await browser.NewContext({{"viewport", {{"width", 1280}, {"height", 720}}}});
  {
    PageSession page(co_await context.NewPage());
    const Timings login = co_await Measure(page, "login", site.Url127() + "/login.html", runs);
    const Timings large =
        co_await Measure(page, "large", site.Url127() + "/capture/large.html?rows=1000", runs);
    page.Close();

    std::printf("median of %d runs, milliseconds\n", runs);
    std::printf("%-8s %9s %11s %10s %10s %14s\n", "page", "elements", "violations", "extract",
                "rules", "rules/extract");
    for (const Timings& t : {login, large}) {
      std::printf("%-8s %9d %11zu %10.1f %10.1f %14.2f\n", t.page.c_str(), t.elements, t.violations,
                  t.extract, t.rules, t.rules / t.extract);
    }
  }
  co_await context.Close();
  co_await browser.Close();
  co_await driver->Stop();
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  vantrel::RunToCompletion(vantrel::Bench(runs));
  return 0;
}
