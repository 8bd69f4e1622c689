// dom_capture_bench: what a DOM snapshot costs on large pages. On fixture
// pages of 500 and 5,000 generated elements it measures, in one run and one
// browser, the median of
//   script:  the DOM script's own time inside the page (its counters),
//   extract: ExtractDom as the program calls it (evaluation, transfer of the
//            map over the driver, id normalisation),
//   model:   GetMapping and ToStr of every node,
//   trivial: a round trip of a trivial evaluation, for scale,
// and prints extract / script and the 5,000 / 500 ratio of each.
// usage: dom_capture_bench [runs]   (default 7 a page size)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "browser/driver/driver.h"
#include "browser/page_session.h"
#include "page/dom_extraction.h"
#include "page/dom_node.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

using bench::Clock;
using bench::Median;
using bench::MillisSince;

struct Timings {
  int elements = 0;
  double script = 0;
  double extract = 0;
  double model = 0;
  double trivial = 0;
};

Task<Timings> Measure(PageSession& page, const std::string& url, int runs) {
  co_await page.GoTo(url);
  co_await page.WaitForLoadState("load");
  std::vector<double> script, extract, model, trivial;
  Timings timings;
  for (int run = 0; run < runs; ++run) {
    auto start = Clock::now();
    co_await page.Evaluate("1 + 1");
    trivial.push_back(MillisSince(start));

    start = Clock::now();
    PageData page_data;
    page_data.dom_content = co_await ExtractDom(page, 0);
    extract.push_back(MillisSince(start));
    const ordered_json& counters = page_data.dom_content->at("counters");
    script.push_back(counters["duration_ms"].get<double>());
    timings.elements = counters["elements"].get<int>();

    start = Clock::now();
    const NodeMap nodes = GetMapping(page_data);
    std::size_t rendered = 0;
    for (const auto& [node_id, node] : nodes) rendered += ToStr(*node).has_value();
    model.push_back(MillisSince(start));
    if (rendered == 0) std::fprintf(stderr, "nothing rendered\n");
  }
  timings.script = Median(script);
  timings.extract = Median(extract);
  timings.model = Median(model);
  timings.trivial = Median(trivial);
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
    const Timings small =
        co_await Measure(page, site.Url127() + "/capture/large.html?rows=100", runs);
    const Timings large =
        co_await Measure(page, site.Url127() + "/capture/large.html?rows=1000", runs);
    page.Close();

    std::printf("median of %d runs, milliseconds\n", runs);
    std::printf("%-10s %10s %10s %10s %10s\n", "elements", "script", "extract", "model", "trivial");
    for (const Timings& t : {small, large}) {
      std::printf("%-10d %10.1f %10.1f %10.1f %10.1f\n", t.elements, t.script, t.extract, t.model,
                  t.trivial);
    }
    std::printf("extract / script: %.2f at %d elements, %.2f at %d elements\n",
                small.extract / small.script, small.elements, large.extract / large.script,
                large.elements);
    std::printf("%d / %d elements: script %.1fx, extract %.1fx, model %.1fx\n", large.elements,
                small.elements, large.script / small.script, large.extract / small.extract,
                large.model / small.model);
  }
  co_await context.Close();
  co_await browser.Close();
  co_await driver->Stop();
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  vantrel::RunToCompletion(vantrel::Bench(runs));
  return 0;
}
