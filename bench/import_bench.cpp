// Import of 100 test-case texts against the fake AI service answering after
// 200 ms: how close the import comes to its ideal of five waves of 20
// (1.0 s), beside the same 100 requests straight through the HTTP client
// and the same conversions through the shared fan-out, whose spaced starts
// (50 to 150 ms apart) import does not use.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/client.h"
#include "ai/request.h"
#include "ai/retry_clock.h"
#include "ai/usage_ledger.h"
#include "authoring/import.h"
#include "authoring/prompt_template.h"
#include "bench/raw_messages_request.h"
#include "support/async_semaphore.h"
#include "support/fan_out.h"
#include "support/http_client.h"
#include "support/progress.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int TEXTS = 100;
constexpr double ANSWER_SECONDS = 0.2;
constexpr double IDEAL_SECONDS = (TEXTS / MAX_IMPORTS_IN_FLIGHT) * ANSWER_SECONDS;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

nlohmann::ordered_json Scenario() {
  nlohmann::ordered_json scenario;
  scenario["rules"] = nlohmann::ordered_json::array();
  scenario["default"] = {{"answer",
                          {{"test_case_id", "bench_case"},
                           {"overall_description", "d"},
                           {"test_steps", {"Open the page", "Check the title"}},
                           {"validation_conditions", "The page is shown"}}},
                         {"delay_ms", static_cast<int>(ANSWER_SECONDS * 1000)}};
  return scenario;
}

std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  for (int i = 0; i < TEXTS; ++i)
    texts.push_back("Test case " + std::to_string(i) + ": log in and open the cart.");
  return texts;
}

double TimeImport(AiContext ai) {
  const auto start = Clock::now();
  auto results = RunToCompletion(
      Import(PromptTemplatePath(IMPORT_TEMPLATE), Texts(), {.ai = ai}, Log::Silent()));
  const double seconds = SecondsSince(start);
  if (results.size() != static_cast<std::size_t>(TEXTS))
    std::fprintf(stderr, "import returned too few results\n");
  return seconds;
}

// The same conversions started through the shared fan-out.
double TimeFanOutImport(AiContext ai) {
  const std::string prompt_template = ReadPromptTemplate(PromptTemplatePath(IMPORT_TEMPLATE));
  const std::vector<std::string> texts = Texts();
  AsyncSemaphore slots(MAX_IMPORTS_IN_FLIGHT);
  const auto start = Clock::now();
  const auto results =
      RunToCompletion(FanOut<TestCase>(texts.size(), slots, [&](std::size_t i) -> Task<TestCase> {
        co_return co_await ImportTestCase(prompt_template, texts[i], {.ai = ai}, Log::Silent());
      }));
  const double seconds = SecondsSince(start);
  if (results.size() != texts.size()) std::fprintf(stderr, "the fan-out lost results\n");
  return seconds;
}

Task<void> OneRawRequest(AsyncSemaphore& slots, HttpClient& http, std::string base_url,
                         std::string model, int& answered) {
  auto permit = co_await slots.Acquire();
  HttpResponse response = co_await http.Send(bench::RawMessagesRequest(base_url, model));
  if (response.status == 200) ++answered;
}

struct RawRun {
  double seconds = 0;
  int answered = 0;
};

RawRun TimeRawRequests(const std::string& base_url, const std::string& model) {
  asio::io_context loop;
  auto http = MakeCurlHttpClient(loop.get_executor());
  AsyncSemaphore slots(MAX_IMPORTS_IN_FLIGHT);
  RawRun run;
  const auto start = Clock::now();
  for (int i = 0; i < TEXTS; ++i)
    asio::co_spawn(loop, OneRawRequest(slots, *http, base_url, model, run.answered),
                   asio::detached);
  loop.run();
  run.seconds = SecondsSince(start);
  return run;
}

int Main() {
  testing::FakeAiProcess fake(Scenario());
  setenv("ANTHROPIC_BASE_URL", fake.base_url().c_str(), 1);
  ClientOptions config;
  config.kind = ProviderKind::kAnthropic;
  config.model_name = "claude-3-7-sonnet-latest";
  config.api_key = bench::BENCH_KEY;
  Client client(config);
  UsageLedger ledger;
  QuietProgress progress;
  TimerRetryClock retry_clock;
  const AiContext ai{client, ledger, progress, retry_clock};

  std::printf(
      "import: %d texts, at most %d at once, the fake answers after %.0f ms; ideal %.2f s\n", TEXTS,
      MAX_IMPORTS_IN_FLIGHT, ANSWER_SECONDS * 1000, IDEAL_SECONDS);
  // Warm-up: connections, the fake's threads, and the model the service offers.
  RunToCompletion(RequestJson(ai, "Warm-up."));
  TimeRawRequests(fake.base_url(), client.model_name());
  const RawRun raw_run = TimeRawRequests(fake.base_url(), client.model_name());
  const double raw = raw_run.seconds;
  const double import = TimeImport(ai);
  const double fan_out = TimeFanOutImport(ai);
  std::printf("  HTTP client alone:  %5.2f s = %4.2f x ideal (%d/%d answered)\n", raw,
              raw / IDEAL_SECONDS, raw_run.answered, TEXTS);
  std::printf("  import:             %5.2f s = %4.2f x ideal\n", import, import / IDEAL_SECONDS);
  std::printf("  shared fan-out:     %5.2f s = %4.2f x ideal (%.2f x import)\n", fan_out,
              fan_out / IDEAL_SECONDS, fan_out / import);
  std::printf("ratios: import %.2f (target 1.15; HTTP alone %.2f)\n", import / IDEAL_SECONDS,
              raw / IDEAL_SECONDS);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Main(); }
