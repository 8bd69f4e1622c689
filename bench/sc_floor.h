// The floor of an sc run that the benchmarks set its wall time against:
// the AI waves the run cannot avoid (each phase's requests at its
// concurrency limit, started one mean spacing pause apart; the agent's calls
// one after another; counted from the fake's request log) and the browser
// work done directly through the driver (launches, a context with a page
// load and a close per session, the capture's DOM extraction and full
// screenshot, one extraction and screenshot per agent call).
#pragma once

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "browser/driver/driver.h"
#include "browser/page_session.h"
#include "page/dom_extraction.h"
#include "support/json.h"

namespace vantrel::bench {

using Clock = std::chrono::steady_clock;

inline constexpr int AUDITS_AT_ONCE = 30;
inline constexpr int REVIEWS_AT_ONCE = 20;
// The mean of the random 50 to 150 ms pause between two starts of a fan-out.
inline constexpr double MEAN_START_PAUSE_S = 0.1;
inline constexpr const char* AUDIT_PROMPT =
    "IMPORTANT: Return any issues you find in this exact JSON format:";
inline constexpr const char* REVIEW_PROMPT = "You are a SKEPTICAL QA tester";
inline constexpr const char* AGENT_PROMPT = "You are a browser automation agent";

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the run asked the AI, by kind.
struct AiUse {
  std::map<std::string, int> requests;
  std::map<std::string, double> busy_seconds;  // time with one of the kind in flight
  int agent_calls = 0;
  double ai_floor = 0;  // seconds
};

inline std::string KindOf(const std::string& prompt) {
  if (prompt.find(AUDIT_PROMPT) != std::string::npos) return "audits";
  if (prompt.find(REVIEW_PROMPT) != std::string::npos) return "reviews";
  if (prompt.find(AGENT_PROMPT) != std::string::npos ||
      prompt.find("### ALLOWED ACTIONS") != std::string::npos) {
    return "agent";
  }
  return "other (one at a time)";
}

// delay_ms: how long the fake takes to answer each request.
inline AiUse ReadAiUse(const std::vector<ordered_json>& log, int delay_ms) {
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
  const double delay = delay_ms / 1000.0;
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

inline Task<BrowserFloor> MeasureBrowser(std::string url, int launches, int sessions) {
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

}  // namespace vantrel::bench
