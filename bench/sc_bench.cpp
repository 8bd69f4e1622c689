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

#include "browser/driver/driver.h"
#include "browser/page_session.h"
#include "page/dom_extraction.h"
#include "support/json_write.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/fixture_site_process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int AI_DELAY_MS = 200;
constexpr int AUDITS_AT_ONCE = 30;
constexpr int REVIEWS_AT_ONCE = 20;
// The mean of the random 50 to 150 ms pause between two starts of a fan-out.
constexpr double MEAN_START_PAUSE_S = 0.1;
constexpr const char* AUDIT_PROMPT =
    "IMPORTANT: Return any issues you find in this exact JSON format:";
constexpr const char* REVIEW_PROMPT = "You are a SKEPTICAL QA tester";
constexpr const char* AGENT_PROMPT = "You are a browser automation agent";

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the run asked the AI, by kind.
struct AiUse {
  std::map<std::string, int> requests;
  std::map<std::string, double> busy_seconds;  // time with one of the kind in flight
  int agent_calls = 0;
  double ai_floor = 0;  // seconds
};

std::string KindOf(const std::string& prompt) {
  if (prompt.find(AUDIT_PROMPT) != std::string::npos) return "audits";
  if (prompt.find(REVIEW_PROMPT) != std::string::npos) return "reviews";
  if (prompt.find(AGENT_PROMPT) != std::string::npos ||
      prompt.find("### ALLOWED ACTIONS") != std::string::npos) {
    return "agent";
  }
  return "other (one at a time)";
}

AiUse ReadAiUse(const std::vector<ordered_json>& log) {
  AiUse use;
  std::map<std::string, std::vector<std::pair<double, double>>> spans;
  for (const auto& request : log) {
    const std::string kind = KindOf(request.value("prompt", ""));
    ++use.requests[kind];
    spans[kind].push_back(
        {request["time_received"].get<double>(), request["time_answered"].get<double>()});
  }
  for (auto& [kind, list] : spans) {
    std::sort(list.begin(), list.end());
    double busy = 0, start = list.front().first, end = list.front().second;
    for (const auto& [from, to] : list) {
      if (from > end) {
        busy += end - start;
        start = from;
      }
      end = std::max(end, to);
    }
    use.busy_seconds[kind] = busy + end - start;
  }
  const double delay = AI_DELAY_MS / 1000.0;
  // A fan-out takes its waves, or its staggered starts and the last answer.
  auto fanned = [&](int count, int at_once) {
    const int waves = (count + at_once - 1) / at_once;
    return std::max(waves * delay, (count - 1) * MEAN_START_PAUSE_S + delay);
  };
  for (const auto& [kind, count] : use.requests) {
    if (kind == "audits") {
      use.ai_floor += fanned(count, AUDITS_AT_ONCE);
    } else if (kind == "reviews") {
      use.ai_floor += fanned(count, REVIEWS_AT_ONCE);
    } else {
      use.ai_floor += count * delay;
    }
  }
  use.agent_calls = use.requests["agent"];
  return use;
}

struct BrowserFloor {
  double launches = 0;  // launch and close of each browser
  double sessions = 0;  // context, load, close
  double capture = 0;   // one DOM extraction and full screenshot
  double per_agent_call = 0;
};

Task<BrowserFloor> MeasureBrowser(std::string url, int launches, int sessions) {
  BrowserFloor floor;
  DriverHandle driver = co_await driver::Driver::Start();
  auto launch = [&]() -> Task<driver::Browser> {
    co_return co_await driver->playwright()
        .Engine("chromium")
        .Launch({{"executablePath", "/usr/bin/chromium"}, {"headless", true}});
  };
  for (int extra = 1; extra < launches; ++extra) {
    const auto start = Clock::now();
    co_await (co_await launch()).Close();
    floor.launches += SecondsSince(start);
  }
  auto start = Clock::now();
  driver::Browser browser = co_await launch();
  floor.launches += SecondsSince(start);
  for (int session = 0; session < sessions; ++session) {
    start = Clock::now();
    driver::BrowserContext context =
        co_await browser.NewContext({{"viewport", {{"width", 1280}, {"height", 720}}}});
    PageSession page(co_await context.NewPage());
    co_await page.GoTo(url);
    co_await page.WaitForLoadState("load");
    if (session == 0) {
      auto step = Clock::now();
      (void)co_await ExtractDom(page, 0);
      (void)co_await page.page().Screenshot(true);
      floor.capture = SecondsSince(step);
      step = Clock::now();
      (void)co_await ExtractDom(page);
      (void)co_await page.page().Screenshot(false);
      floor.per_agent_call = SecondsSince(step);
    }
    page.Close();
    co_await context.Close();
    floor.sessions +=
        SecondsSince(start) - (session == 0 ? floor.capture + floor.per_agent_call : 0);
  }
  start = Clock::now();
  co_await browser.Close();
  floor.launches += SecondsSince(start);
  co_await driver->Stop();
  driver.reset();
  co_return floor;
}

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
  const AiUse ai = ReadAiUse(fake.Requests());
  // The capture's browser and the tests' one; the capture's context and one
  // per generated test.
  const int launches = 2;
  const int sessions = 1 + 2;
  const BrowserFloor browser = RunToCompletion(MeasureBrowser(url, launches, sessions));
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
