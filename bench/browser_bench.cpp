// browser_bench: what our driver client costs over using playwright-core
// directly. Runs the same browser work through both, alternating, against
// the fixture website, and prints the ratio of medians (ours / direct):
//   sequence: start the driver, launch, new context, new page, go to a page,
//             evaluate a script, viewport and full-page screenshot, close;
//   loop:     200 evaluations, then 50 screenshots, on one open page.
// usage: browser_bench [runs]   (default 7 sequence runs and 3 loop runs a side)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "browser/driver/driver.h"
#include "support/json.h"
#include "support/paths.h"
#include "tests/support/fixture_site_process.h"

namespace vantrel {
namespace {

constexpr const char* SCRIPT = "() => document.querySelectorAll(\"*\").length";
constexpr int EVALUATIONS = 200;
constexpr int SCREENSHOTS = 50;

using bench::Clock;
using bench::Median;
using bench::MillisSince;

json LaunchOptions() { return {{"executablePath", "/usr/bin/chromium"}, {"headless", true}}; }

struct OpenPage {
  DriverHandle driver;
  driver::Browser browser;
  driver::BrowserContext context;
  driver::Page page;
};

Task<OpenPage> Open(const std::string& url) {
  OpenPage open;
  open.driver = co_await driver::Driver::Start();
  open.browser = co_await open.driver->playwright().Engine("chromium").Launch(LaunchOptions());
  open.context = co_await open.browser.NewContext(json::object());
  open.page = co_await open.context.NewPage();
  co_await open.page.MainFrame().Goto(url, "domcontentloaded", std::chrono::seconds(30));
  co_return open;
}

Task<void> Shut(OpenPage& open) {
  co_await open.context.Close();
  co_await open.browser.Close();
  co_await open.driver->Stop();
}

double OursSequence(const std::string& url) {
  const auto start = Clock::now();
  RunToCompletion([](std::string url) -> Task<void> {
    OpenPage open = co_await Open(url);
    co_await open.page.MainFrame().Evaluate(SCRIPT);
    co_await open.page.Screenshot(false);
    co_await open.page.Screenshot(true);
    co_await Shut(open);
  }(url));
  return MillisSince(start);
}

std::pair<double, double> OursLoop(const std::string& url) {
  return RunToCompletion([](std::string url) -> Task<std::pair<double, double>> {
    OpenPage open = co_await Open(url);
    auto start = Clock::now();
    for (int i = 0; i < EVALUATIONS; ++i) co_await open.page.MainFrame().Evaluate(SCRIPT);
    const double evaluate_ms = MillisSince(start);
    start = Clock::now();
    for (int i = 0; i < SCREENSHOTS; ++i) co_await open.page.Screenshot(false);
    const double screenshot_ms = MillisSince(start);
    co_await Shut(open);
    co_return std::make_pair(evaluate_ms, screenshot_ms);
  }(url));
}

// Runs the Node script and returns its standard output; fails on a non-zero exit.
std::string RunDirect(const std::string& url, const std::string& mode) {
  const std::string command = std::string("node '") + VANTREL_BENCH_SCRIPT + "' '" +
                              (WorkingPath() / "driver").string() + "' '" + url + "' " + mode +
                              " " + std::to_string(EVALUATIONS) + " " + std::to_string(SCREENSHOTS);
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run node");
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  if (pclose(pipe) != 0) throw std::runtime_error("the direct run failed: " + command);
  return output;
}

double DirectSequence(const std::string& url) {
  const auto start = Clock::now();
  RunDirect(url, "sequence");
  return MillisSince(start);
}

std::pair<double, double> DirectLoop(const std::string& url) {
  const json times = json::parse(RunDirect(url, "loop"));
  return {times.at("evaluate_ms").get<double>(), times.at("screenshot_ms").get<double>()};
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& direct) {
  const double a = Median(ours), b = Median(direct);
  std::printf("%-34s ours %9.1f ms   direct %9.1f ms   ratio %.3f\n", what, a, b, a / b);
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  using namespace vantrel;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int loop_runs = std::max(1, (runs + 1) / 2);
  testing::FixtureSiteProcess site;
  const std::string url = site.Url127() + "/long-page.html";
  std::vector<double> ours, direct;
  for (int i = 0; i < runs; ++i) {
    // Alternate which side goes first, so drift hits both alike.
    if (i % 2 == 0) {
      ours.push_back(OursSequence(url));
      direct.push_back(DirectSequence(url));
    } else {
      direct.push_back(DirectSequence(url));
      ours.push_back(OursSequence(url));
    }
  }
  std::vector<double> ours_eval, ours_shot, direct_eval, direct_shot;
  for (int i = 0; i < loop_runs; ++i) {
    auto take = [&](bool our_side) {
      auto [eval, shot] = our_side ? OursLoop(url) : DirectLoop(url);
      (our_side ? ours_eval : direct_eval).push_back(eval);
      (our_side ? ours_shot : direct_shot).push_back(shot);
    };
    take(i % 2 == 0);
    take(i % 2 != 0);
  }
  std::printf("browser_bench: %d sequence runs and %d loop runs a side, medians\n", runs,
              loop_runs);
  Report("sequence (start to close)", ours, direct);
  Report("200 evaluations", ours_eval, direct_eval);
  Report("50 viewport screenshots", ours_shot, direct_shot);
  return 0;
}
