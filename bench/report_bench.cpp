// report_bench: what embedding the report's pictures costs over the floor,
// the same work done in one plain loop (PNG decode, JPEG encode, base64 of
// every step screenshot), measured side by side in one run; the size of
// report.html; and the time until its load event in headless Chromium.
// The run folder holds 20 tests of 20 steps (400 screenshots of 1280x720).
// usage: report_bench [runs]   (default 3 runs a side; medians are printed)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "agent/case_folder.h"
#include "browser/driver/driver.h"
#include "page/page_data.h"
#include "report/report_record.h"
#include "report/report_render.h"
#include "report/report_view.h"
#include "report/summary.h"
#include "support/base64.h"
#include "support/html_embed.h"
#include "support/image.h"
#include "support/json_write.h"
#include "support/log.h"
#include "tests/support/page_records.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int TESTS = 20;
constexpr int STEPS = 20;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A screenshot-like picture: bands of colour, text-like stripes, and a
// per-picture shift so no two compress alike.
Image Screenshot(int index) {
  Image image{1280, 720, 3, std::vector<unsigned char>(1280 * 720 * 3)};
  for (int y = 0; y < 720; ++y) {
    for (int x = 0; x < 1280; ++x) {
      unsigned char* p = &image.pixels[(static_cast<size_t>(y) * 1280 + x) * 3];
      const bool stripe = (y / 6) % 4 == 0 && ((x + index * 7) / 9) % 3 != 0 && y > 80;
      p[0] = stripe ? 40 : static_cast<unsigned char>(230 - (y / 90) * 10);
      p[1] = stripe ? 50 : static_cast<unsigned char>(235 - ((x + index) / 160) * 6);
      p[2] = stripe ? 70 : 245;
    }
  }
  return image;
}

std::vector<fs::path> MakeRun(const fs::path& run) {
  fs::create_directories(run);
  page_data::Save(testing::PageDataOf({{"url", "http://127.0.0.1:9/"},
                                       {"imgB64", Base64Encode(EncodePng(Screenshot(0)))}}),
                  run);
  std::vector<fs::path> shots;
  for (int t = 0; t < TESTS; ++t) {
    const std::string id = "test_" + std::to_string(t);
    const fs::path dir = TestCaseResultsDir(run, id);
    fs::create_directories(dir);
    WriteJsonFile(
        dir / "test_info.json",
        {{"test_case", {{"test_case_id", id}, {"test_case_name", "Test " + std::to_string(t)}}}});
    WriteJsonFile(dir / "results.json", {{"success", t % 3 != 0}});
    for (int s = 0; s <= STEPS; ++s) {
      const fs::path step = dir / "steps" / std::to_string(s);
      fs::create_directories(step);
      WriteJsonFile(
          step / "action_info.json",
          {{"generation_conversation", {{"action_name", "click_element"}, {"reason", "next"}}},
           {"step_num", s},
           {"step_text", "Step " + std::to_string(s)},
           {"step_type", "test"}});
      std::ofstream(step / "action_screenshot.png", std::ios::binary)
          << EncodePng(Screenshot(t * 100 + s));
      if (s > 0) shots.push_back(step / "action_screenshot.png");
    }
  }
  return shots;
}

double Floor(const std::vector<fs::path>& shots) {
  const auto start = Clock::now();
  std::size_t total = 0;
  for (const auto& shot : shots) total += Base64Encode(EncodeJpeg(ReadImageFile(shot))).size();
  if (total == 0) std::puts("no output");
  return SecondsSince(start);
}

double Embedding(const fs::path& run, unsigned threads) {
  EmbedOptions options;
  options.allowed_roots = std::vector<fs::path>{run};
  options.fallback_image = run / report::DEFAULT_PICTURE;
  options.threads = threads;
  const auto start = Clock::now();
  EmbedLocalImages(run / "report_full.html", run / "report.html", options);
  return SecondsSince(start);
}

// Seconds from navigation start to the end of the load event.
double LoadTime(const std::string& address) {
  return RunToCompletion([](std::string url) -> Task<double> {
    DriverHandle driver = co_await driver::Driver::Start();
    driver::Browser browser =
        co_await driver->playwright()
            .Engine("chromium")
            .Launch(json{{"executablePath", "/usr/bin/chromium"}, {"headless", true}});
    driver::BrowserContext context = co_await browser.NewContext(json::object());
    driver::Page page = co_await context.NewPage();
    co_await page.MainFrame().Goto(url, "load", std::chrono::minutes(1));
    json elapsed = co_await page.MainFrame().Evaluate(
        "() => { const t = performance.getEntriesByType('navigation')[0]; return t.loadEventEnd - "
        "t.startTime; }");
    co_await context.Close();
    co_await browser.Close();
    co_await driver->Stop();
    co_return elapsed.get<double>() / 1000;
  }(address));
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  using namespace vantrel;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path run =
      fs::temp_directory_path() / ("vantrel-report-bench-" + std::to_string(getpid()));
  std::printf("Preparing %d tests of %d steps (%d screenshots of 1280x720) ...\n", TESTS, STEPS,
              TESTS * STEPS);
  const std::vector<fs::path> shots = MakeRun(run);
  const report::ReportRecord record = report::Generate({.label = "HOME",
                                                        .screenshot_path = run / "screenshot.png",
                                                        .domcontentloaded_timing = 0.5,
                                                        .url = "http://127.0.0.1:9/",
                                                        .issues_reviewed = nullptr,
                                                        .out_dir = run,
                                                        .brand_name = "Vantrel",
                                                        .brand_report_headline = "AI Test Report"});
  const auto render_start = Clock::now();
  auto address = report::Render(
      Log::Silent(), report::ViewInputsOf(RunFolder(run), record, summary::Read(RunFolder(run))),
      report::REPORT_TEMPLATE, {.open_in_browser = false});
  const double render = SecondsSince(render_start);

  std::vector<double> floor, one, all;
  for (int i = 0; i < runs; ++i) {
    floor.push_back(Floor(shots));
    one.push_back(Embedding(run, 1));
    all.push_back(Embedding(run, 0));
  }
  const double floor_s = Median(floor);
  std::printf("floor (decode + JPEG + base64, one loop): %.3f s\n", floor_s);
  std::printf("embedding, one thread:   %.3f s = %.2f x floor\n", Median(one),
              Median(one) / floor_s);
  std::printf("embedding, every core:   %.3f s = %.2f x floor (%u cores)\n", Median(all),
              Median(all) / floor_s, std::max(1u, std::thread::hardware_concurrency()));
  std::printf("whole Render (templates, images copy, embedding): %.3f s\n", render);
  std::printf("report.html: %.1f MB\n", fs::file_size(run / "report.html") / 1e6);
  std::vector<double> loads;
  for (int i = 0; i < runs; ++i) loads.push_back(LoadTime(address.value_or("")));
  std::printf("load event in headless Chromium: %.2f s (median of %d)\n", Median(loads), runs);
  fs::remove_all(run);
  return 0;
}
