// site_bench: a site run of 12 pages (addresses of the fixture site's login
// page) with the fake AI answering every request after 1 s, beside the 12
// one-page `sc` runs of the same pages one after another, and beside its
// floor measured in the same run: each page's AI waves at their limits
// (from its one-page run's requests) plus one capture per page (a context,
// the page's load, its DOM extraction and full screenshot), the pages laid
// out on the page bound in their order, plus one browser launch. Prints the
// walls, the ratios and the peak memory (proportional set size) of the
// site run's whole process tree.
// usage: site_bench [page bound ...]   (default: the program's default bound)
#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/sc_floor.h"
#include "pipeline/site_checks.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::SecondsSince;

constexpr int AI_DELAY_MS = 1000;
constexpr int PAGES = 12;

ordered_json SlowScenario() {
  ordered_json scenario = ReadJsonFile(SITE_CHECK_SCENARIO);
  for (auto& rule : scenario["rules"]) rule["delay_ms"] = AI_DELAY_MS;
  scenario["default"]["delay_ms"] = AI_DELAY_MS;
  return scenario;
}

// Kilobytes of a process's proportional set size; 0 when it is gone.
long ProportionalKilobytes(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with("Pss:")) return std::stol(line.substr(4));
  }
  return 0;
}

// The most memory the processes below this one (but its servers) held at
// one time while it watched.
class PeakMemory {
 public:
  explicit PeakMemory(std::set<pid_t> servers)
      : servers_(std::move(servers)), watcher_([this] {
          while (!stop_) {
            long total = 0;
            for (const auto& [pid, info] : testing::Descendants(getpid()))
              if (!servers_.contains(pid)) total += ProportionalKilobytes(pid);
            peak_kb_ = std::max(peak_kb_.load(), total);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
          }
        }) {}
  ~PeakMemory() { Stop(); }
  double StopMegabytes() {
    Stop();
    return peak_kb_ / 1024.0;
  }

 private:
  void Stop() {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
  }
  std::set<pid_t> servers_;
  std::atomic<bool> stop_ = false;
  std::atomic<long> peak_kb_ = 0;
  std::thread watcher_;
};

std::string ScCommand(const testing::FakeAiProcess& fake, const fs::path& data) {
  return "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
         "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench "
         "ANTHROPIC_BASE_URL=" +
         fake.base_url() +
         " " VANTREL_BINARY
         " sc --headless --disable-video-recording --browser-executable "
         "/usr/bin/chromium --data-dir '" +
         data.string() + "' ";
}

// The wall of a list of page costs laid out in order on `bound` slots, each
// page starting on the first slot that is free.
double LaidOut(const std::vector<double>& costs, int bound) {
  std::vector<double> free_at(static_cast<std::size_t>(bound), 0.0);
  for (double cost : costs) {
    auto slot = std::min_element(free_at.begin(), free_at.end());
    *slot += cost;
  }
  return *std::max_element(free_at.begin(), free_at.end());
}

bool Succeeded(const testing::ProgramResult& run, const std::string& what) {
  if (run.status == 0) return true;
  std::fprintf(stderr, "%s failed (%d):\n%s%s", what.c_str(), run.status, run.out.c_str(),
               run.err.c_str());
  return false;
}

int Bench(std::vector<int> bounds) {
  if (bounds.empty()) bounds.push_back(DEFAULT_PAGE_WORKERS);
  testing::FixtureSiteProcess site;
  testing::FakeAiProcess fake(SlowScenario());
  testing::TempDir data;
  std::vector<std::string> urls;
  std::string pages_file;
  for (int page = 1; page <= PAGES; ++page) {
    urls.push_back(site.Url127() + "/login.html?page=" + std::to_string(page));
    pages_file += urls.back() + "\n";
  }
  testing::WriteFile(data.path() / "pages.txt", pages_file);

  // The one-page runs, one after another; each page's AI use from its own requests.
  double one_page_sum = 0;
  std::vector<bench::AiUse> page_ai;
  for (const std::string& url : urls) {
    const std::size_t before = fake.Requests().size();
    const auto start = Clock::now();
    const testing::ProgramResult run = testing::RunProgram(
        ScCommand(fake, data.path() / "one-page") + "--app-name OnePage '" + url + "'");
    one_page_sum += SecondsSince(start);
    if (!Succeeded(run, "sc " + url)) return 1;
    const std::vector<ordered_json> all = fake.Requests();
    page_ai.push_back(
        bench::ReadAiUse({all.begin() + static_cast<long>(before), all.end()}, AI_DELAY_MS));
  }
  const bench::BrowserFloor browser = RunToCompletion(bench::MeasureBrowser(urls.front(), 1, 1));
  std::vector<double> page_costs;
  for (const bench::AiUse& ai : page_ai)
    page_costs.push_back(ai.ai_floor + browser.sessions + browser.capture);

  std::printf("%d pages, the fake AI answering after %d ms\n", PAGES, AI_DELAY_MS);
  std::printf("sum of %d one-page sc runs: %.1f s\n", PAGES, one_page_sum);
  std::printf(
      "one capture: %.2f s (context and load %.2f s, DOM and screenshot %.2f s); "
      "a browser launch %.2f s\n",
      browser.sessions + browser.capture, browser.sessions, browser.capture, browser.launches);
  for (int bound : bounds) {
    const fs::path site_data = data.path() / ("site-" + std::to_string(bound));
    PeakMemory memory({site.pid(), fake.pid()});
    const auto start = Clock::now();
    const testing::ProgramResult run = testing::RunProgram(
        ScCommand(fake, site_data) + "--app-name Site --pages-file '" +
        (data.path() / "pages.txt").string() + "' --page-workers " + std::to_string(bound));
    const double wall = SecondsSince(start);
    const double peak = memory.StopMegabytes();
    if (!Succeeded(run, "the site run")) return 1;
    const double floor = LaidOut(page_costs, bound) + browser.launches;
    std::printf(
        "page bound %d%s: site run %.1f s, floor %.1f s; site / sum %.2f, site / floor "
        "%.2f; peak memory of the process tree %.0f MB\n",
        bound, bound == DEFAULT_PAGE_WORKERS ? " (default)" : "", wall, floor, wall / one_page_sum,
        wall / floor, peak);
  }
  return 0;
}

}  // namespace
}  // namespace vantrel

int main(int argc, char** argv) {
  std::vector<int> bounds;
  for (int i = 1; i < argc; ++i) bounds.push_back(std::atoi(argv[i]));
  return vantrel::Bench(bounds);
}
