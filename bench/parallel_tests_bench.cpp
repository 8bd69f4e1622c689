// parallel_tests_bench: `vantrel custom-tests` on 8 tests of 4 steps each
// against the fixture site, the fake AI answering every request after 2 s (a
// realistic model latency), at --workers 1, 4 and 8 in one run. Prints each
// wall time against its floor, the ratio of the wall at 4 workers to the
// wall at 1, and the peak memory of the program with its driver and browser
// processes (the sum of their proportional set sizes, so pages shared
// between Chromium's processes count once), sampled every 100 ms. The floor
// is the AI's own time: the requests a test made (counted at the fake
// service, not assumed) one after another, for each wave of `workers` tests.
// usage: parallel_tests_bench
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/process_tree.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int AI_DELAY_MS = 2000;
constexpr int TESTS = 8;
constexpr int STEPS = 4;

ordered_json Scenario() {
  auto rule = [](ordered_json match, ordered_json answer) {
    return ordered_json{
        {"match", std::move(match)}, {"delay_ms", AI_DELAY_MS}, {"answer", std::move(answer)}};
  };
  ordered_json rules = ordered_json::array();
  rules.push_back(rule("### ALLOWED ACTIONS", {{"action_name", "noop"},
                                               {"params", ordered_json::object()},
                                               {"reason", "r"},
                                               {"memory", ""}}));
  rules.push_back(rule("### PREVIOUS PAGE DATA",
                       {{"step_complete", true}, {"reason", "done"}, {"step_summary", "s"}}));
  rules.push_back(rule("### TEST DEFINITION",
                       {{"goal_met", true}, {"reason", "met"}, {"final_summary", "good"}}));
  return {{"rules", rules}, {"default", {{"answer", ordered_json::object()}}}};
}

ordered_json TestsFile() {
  ordered_json tests = ordered_json::object();
  for (int test = 1; test <= TESTS; ++test) {
    const std::string id = "test_" + std::to_string(test);
    ordered_json steps = ordered_json::array();
    for (int step = 1; step <= STEPS; ++step)
      steps.push_back("Look at part " + std::to_string(step) + " of the page");
    tests[id] = {{"test_case_id", id},
                 {"test_case_name", "Home - " + id},
                 {"overall_description", "Looks at the home page"},
                 {"test_steps", steps},
                 {"validation_conditions", "The page is shown"}};
  }
  return tests;
}

// Proportional set size of one process in kB; 0 when it is gone.
long long PssKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stoll(line.substr(4));
  }
  return 0;
}

// Samples the memory of this process's descendants (the servers' and their
// children's excepted) until stop is set; returns the peak in MB.
double PeakMemoryMb(const std::set<pid_t>& servers, const std::atomic<bool>& stop) {
  long long peak = 0;
  while (!stop) {
    long long total = 0;
    const auto processes = testing::Descendants(getpid());
    for (const auto& [pid, info] : processes) {
      bool served = servers.contains(pid);
      for (auto up = processes.find(info.parent); !served && up != processes.end();
           up = processes.find(up->second.parent)) {
        served = servers.contains(up->first);
      }
      if (!served) total += PssKb(pid);
    }
    peak = std::max(peak, total);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return peak / 1024.0;
}

struct Run {
  double wall = 0;
  double peak_mb = 0;
  std::size_t ai_requests = 0;  // answered by the fake during the run
};

// The AI's own time for the run: each test waits for its requests in turn,
// `workers` tests at once.
double FloorSeconds(int workers, std::size_t ai_requests) {
  const int waves = (TESTS + workers - 1) / workers;
  const double requests_a_test = static_cast<double>(ai_requests) / TESTS;
  return waves * requests_a_test * AI_DELAY_MS / 1000.0;
}

Run RunWith(int workers, const testing::FakeAiProcess& fake,
            const testing::FixtureSiteProcess& site, const fs::path& tests_file) {
  testing::TempDir data;
  std::atomic<bool> stop = false;
  double peak_mb = 0;
  std::thread sampler([&] { peak_mb = PeakMemoryMb({fake.pid(), site.pid()}, stop); });
  const std::size_t requests_before = fake.Requests().size();
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(
      "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
      "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench ANTHROPIC_BASE_URL=" +
      fake.base_url() + " " VANTREL_BINARY " custom-tests '" + site.Url127() +
      "/index.html' --tests-file '" + tests_file.string() +
      "' --run-id bench --headless --disable-video-recording --browser-executable "
      "/usr/bin/chromium --data-dir '" +
      data.path().string() + "' --workers " + std::to_string(workers));
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  stop = true;
  sampler.join();
  if (run.status != 0 || run.out.find("Tests: 8 passed, 0 failed") == std::string::npos) {
    std::fprintf(stderr, "custom-tests --workers %d failed (%d):\n%s%s", workers, run.status,
                 run.out.c_str(), run.err.c_str());
    std::exit(1);
  }
  return {wall, peak_mb, fake.Requests().size() - requests_before};
}

int Bench() {
  testing::FixtureSiteProcess site;
  testing::FakeAiProcess fake(Scenario());
  testing::TempDir files;
  const fs::path tests_file = files.path() / "tests.json";
  WriteJsonFile(tests_file, TestsFile());
  std::printf("%d tests of %d steps, fake AI answering after %d ms\n", TESTS, STEPS, AI_DELAY_MS);
  std::map<int, Run> runs;
  for (const int workers : {1, 4, 8}) {
    runs[workers] = RunWith(workers, fake, site, tests_file);
    const Run& run = runs[workers];
    const double floor = FloorSeconds(workers, run.ai_requests);
    std::printf(
        "--workers %d: wall %.2f s, floor %.2f s (%.1f AI requests a test), wall / floor %.2f, "
        "peak memory %.0f MB\n",
        workers, run.wall, floor, static_cast<double>(run.ai_requests) / TESTS, run.wall / floor,
        run.peak_mb);
  }
  std::printf("ratio wall at 4 workers / wall at 1: %.2f\n", runs[4].wall / runs[1].wall);
  std::printf("ratio wall at 8 workers / wall at 1: %.2f\n", runs[8].wall / runs[1].wall);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Bench(); }
