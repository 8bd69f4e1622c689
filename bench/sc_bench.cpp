// sc_bench: a full `vantrel sc --workers 1` on the fixture site's login page,
// the fake AI answering every request after 200 ms, beside the floor measured
// in the same run: the AI waves the run cannot avoid (each phase's requests
// at its concurrency limit, started one mean spacing pause apart; the
// agent's calls one after another; counted from the fake's request log) plus
// the browser work done directly through the driver (a browser launch for
// the capture and one for the tests, a context with a page load and a close
// per session, the capture's DOM extraction and full screenshot, and one
// extraction and screenshot per agent call). Prints both and their ratio,
// and where the AI time of the run went.
// usage: sc_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/sc_floor.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using bench::AiUse;
using bench::BrowserFloor;
using bench::Clock;
using bench::SecondsSince;

constexpr int AI_DELAY_MS = 200;

ordered_json SlowScenario() {
  ordered_json scenario = ReadJsonFile(SITE_CHECK_SCENARIO);
  for (auto& rule : scenario["rules"]) rule["delay_ms"] = AI_DELAY_MS;
  scenario["default"]["delay_ms"] = AI_DELAY_MS;
  return scenario;
}

int Bench() {
  testing::FixtureSiteProcess site;
  testing::FakeAiProcess fake(SlowScenario());
  testing::TempDir data;
  const std::string url = site.Url127() + "/login.html";
  const auto start = Clock::now();
  const testing::ProgramResult run = testing::RunProgram(
      "env -u OPENAI_API_KEY -u GEMINI_API_KEY -u AZURE_OPENAI_API_KEY "
      "-u GOOGLE_APPLICATION_CREDENTIALS CI=1 ANTHROPIC_API_KEY=sk-ant-bench ANTHROPIC_BASE_URL=" +
      fake.base_url() + " " VANTREL_BINARY " sc '" + url +
      "' --headless --disable-video-recording --browser-executable /usr/bin/chromium --data-dir '" +
      data.path().string() + "' --workers 1");
  const double wall = SecondsSince(start);
  if (run.status != 0) {
    std::fprintf(stderr, "sc failed (%d):\n%s%s", run.status, run.out.c_str(), run.err.c_str());
    return 1;
  }
  const AiUse ai = bench::ReadAiUse(fake.Requests(), AI_DELAY_MS);
  // The capture's browser and the tests' one; the capture's context and one
  // per generated test.
  const int launches = 2;
  const int sessions = 1 + 2;
  const BrowserFloor browser = RunToCompletion(bench::MeasureBrowser(url, launches, sessions));
  const double ai_floor = ai.ai_floor;
  const double browser_floor = browser.launches + browser.sessions + browser.capture +
                               ai.agent_calls * browser.per_agent_call;

  std::printf("sc wall time: %.2f s\n", wall);
  std::printf("floor: %.2f s = AI at %d ms an answer (%.2f s) + browser %.2f s\n",
              ai_floor + browser_floor, AI_DELAY_MS, ai_floor, browser_floor);
  std::printf(
      "  browser: %d launches %.2f s, %d contexts %.2f s, capture %.2f s, %d agent calls x "
      "%.3f s\n",
      launches, browser.launches, sessions, browser.sessions, browser.capture, ai.agent_calls,
      browser.per_agent_call);
  std::printf("ratio wall / floor: %.2f\n", wall / (ai_floor + browser_floor));
  std::printf("AI time of the run by kind (requests, seconds with one in flight):\n");
  for (const auto& [kind, count] : ai.requests) {
    std::printf("  %-24s %4d %7.2f s\n", kind.c_str(), count, ai.busy_seconds.at(kind));
  }
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Bench(); }
