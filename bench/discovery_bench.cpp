// discovery_bench: `vantrel discover` alone on a generated site of 1,000 and
// of 5,000 pages, served on loopback by this bench: a robots.txt, a sitemap
// index of sitemaps of 1,000 addresses each, a home page linking list pages
// of 100 items each, and the items. Two discoveries a size:
//   defaults:  --max-pages 20 --per-route 2, as users run it: the sitemaps
//              and the route groups carry the size;
//   crawl:     --max-pages N/50 --per-route N, so the crawl opens 2 % of the
//              pages: the browser work grows with the site too.
// Prints the wall time and the program's own peak memory (VmHWM of the
// vantrel process; its driver and browser do not grow with the site) of
// each, and the 5,000 / 1,000 ratio of both: linear growth gives about 5
// or less (the start-up of the driver and browser does not grow).
// usage: discovery_bench
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"
#include "support/json.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tools/common/burst_server.h"

namespace vantrel {
namespace {

using bench::Clock;
using bench::MillisSince;

constexpr int PER_SITEMAP = 1000;
constexpr int PER_LIST = 100;

std::string Page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><title>" + title + "</title></head><body><h1>" + title +
         "</h1>" + body + "</body></html>";
}

std::string Link(const std::string& path) { return "<a href=\"" + path + "\">" + path + "</a> "; }

// The generated site of `pages` items on 127.0.0.1, served from a thread.
class GeneratedSite {
 public:
  explicit GeneratedSite(int pages) : server_(32), pages_(pages) {
    Routes();
    port_ = server_.Bind("127.0.0.1", 0, 128);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~GeneratedSite() {
    server_.stop();
    thread_.join();
  }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void Routes() {
    server_.Get("/robots.txt", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("User-agent: *\nDisallow: /private/\nSitemap: " + Origin() + "/sitemap.xml\n",
                      "text/plain");
    });
    server_.Get("/sitemap.xml", [this](const httplib::Request&, httplib::Response& res) {
      std::string xml = "<sitemapindex xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
      for (int file = 0; file * PER_SITEMAP < pages_; ++file)
        xml += "<sitemap><loc>" + Origin() + "/sitemaps/" + std::to_string(file) +
               ".xml</loc></sitemap>";
      res.set_content(xml + "</sitemapindex>", "application/xml");
    });
    server_.Get(
        R"(/sitemaps/(\d+)\.xml)", [this](const httplib::Request& req, httplib::Response& res) {
          const int file = std::stoi(req.matches[1]);
          std::string xml = "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">";
          for (int item = file * PER_SITEMAP + 1;
               item <= std::min(pages_, (file + 1) * PER_SITEMAP); ++item)
            xml += "<url><loc>" + Origin() + "/items/" + std::to_string(item) + "</loc></url>";
          res.set_content(xml + "</urlset>", "application/xml");
        });
    server_.Get("/", [this](const httplib::Request&, httplib::Response& res) {
      std::string links;
      for (int list = 1; (list - 1) * PER_LIST < pages_; ++list)
        links += Link("/list/" + std::to_string(list));
      res.set_content(Page("Home", links), "text/html");
    });
    server_.Get(R"(/list/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const int list = std::stoi(req.matches[1]);
      std::string links;
      for (int item = (list - 1) * PER_LIST + 1; item <= std::min(pages_, list * PER_LIST); ++item)
        links += Link("/items/" + std::to_string(item));
      res.set_content(Page("List " + std::to_string(list), links), "text/html");
    });
    server_.Get(R"(/items/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      const int item = std::stoi(req.matches[1]);
      res.set_content(Page("Item " + std::to_string(item),
                           Link("/") + Link("/items/" + std::to_string(item % pages_ + 1))),
                      "text/html");
    });
  }

  tools::BurstServer server_;
  int pages_;
  int port_ = 0;
  std::thread thread_;
};

// VmHWM of a process in kB; 0 when it is gone.
long long PeakRssKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

struct Measured {
  double wall_ms = 0;
  double peak_mb = 0;
  int pages_chosen = 0;
};

Measured Discover(const GeneratedSite& site, int max_pages, int per_route) {
  testing::TempDir dir;
  const auto out = dir.path() / "pages.json";
  std::atomic<bool> stop = false;
  long long peak_kb = 0;
  // The program's peak only grows: the last reading before it ends is its peak.
  std::thread sampler([&] {
    while (!stop) {
      for (const auto& [pid, info] : testing::Descendants(getpid()))
        if (info.name == "vantrel") peak_kb = std::max(peak_kb, PeakRssKb(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(
      std::string("'") + VANTREL_BINARY + "' discover " + site.Origin() + "/ --out '" +
      out.string() + "' --headless --browser-executable /usr/bin/chromium --max-pages " +
      std::to_string(max_pages) + " --per-route " + std::to_string(per_route));
  const double wall = MillisSince(start);
  stop = true;
  sampler.join();
  if (run.status != 0) {
    std::fprintf(stderr, "discover failed (%d):\n%s\n%s\n", run.status, run.out.c_str(),
                 run.err.c_str());
    std::exit(1);
  }
  const ordered_json pages = ordered_json::parse(testing::ReadFile(out));
  return {wall, peak_kb / 1024.0, static_cast<int>(pages["pages"].size())};
}

}  // namespace
}  // namespace vantrel

int main() {
  using namespace vantrel;
  const int sizes[] = {1000, 5000};
  Measured defaults[2], crawl[2];
  for (int i = 0; i < 2; ++i) {
    const GeneratedSite site(sizes[i]);
    defaults[i] = Discover(site, 20, 2);
    crawl[i] = Discover(site, sizes[i] / 50, sizes[i]);
  }
  std::printf("%-10s %7s %10s %10s %8s\n", "run", "pages", "wall ms", "peak MB", "chosen");
  for (int i = 0; i < 2; ++i) {
    std::printf("%-10s %7d %10.0f %10.1f %8d\n", "defaults", sizes[i], defaults[i].wall_ms,
                defaults[i].peak_mb, defaults[i].pages_chosen);
    std::printf("%-10s %7d %10.0f %10.1f %8d\n", "crawl", sizes[i], crawl[i].wall_ms,
                crawl[i].peak_mb, crawl[i].pages_chosen);
  }
  std::printf(
      "5,000 / 1,000: defaults wall %.2f, memory %.2f; crawl wall %.2f, memory %.2f "
      "(linear growth: about 5 or less)\n",
      defaults[1].wall_ms / defaults[0].wall_ms, defaults[1].peak_mb / defaults[0].peak_mb,
      crawl[1].wall_ms / crawl[0].wall_ms, crawl[1].peak_mb / crawl[0].peak_mb);
  return 0;
}
