// Fan-out of AI requests through the request layer and the shared semaphore,
// against the fake AI service answering after a fixed 200 ms: how close 60
// requests at a concurrency of 30 come to the ideal two waves, and what a
// rate-limited first request does to the other 59 with the asynchronous
// back-off and, side by side, with a back-off that blocks the loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ai/client.h"
#include "ai/request.h"
#include "ai/retry_clock.h"
#include "ai/usage_ledger.h"
#include "bench/raw_messages_request.h"
#include "support/async_semaphore.h"
#include "support/http_client.h"
#include "support/progress.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int REQUESTS = 60;
constexpr int CONCURRENCY = 30;
constexpr double ANSWER_SECONDS = 0.2;

struct Batch {
  std::vector<double> finished;  // seconds from the start, by launch index
  int answered = 0;
};

Task<void> OneRequest(AiContext ai, AsyncSemaphore& slots, std::string prompt,
                      Clock::time_point start, Batch& batch, int index) {
  auto permit = co_await slots.Acquire();
  auto answer = co_await RequestJson(ai, prompt);
  if (answer && answer->is_object()) ++batch.answered;
  batch.finished[index] = std::chrono::duration<double>(Clock::now() - start).count();
}

// Launches the batch in order (no staggered pause) and runs it to the end.
Batch RunBatch(AiContext ai, const std::string& first_prompt) {
  asio::io_context loop;
  AsyncSemaphore slots(CONCURRENCY);
  Batch batch;
  batch.finished.assign(REQUESTS, 0.0);
  auto start = Clock::now();
  for (int i = 0; i < REQUESTS; ++i) {
    std::string prompt = i == 0 ? first_prompt : "Request " + std::to_string(i) + ".";
    asio::co_spawn(loop, OneRequest(ai, slots, prompt, start, batch, i), asio::detached);
  }
  loop.run();
  return batch;
}

// The same batch straight through the HTTP client: the floor that the
// machine and the fake set, without the client and request layers.
Task<void> OneRawRequest(AsyncSemaphore& slots, HttpClient& http, std::string base_url,
                         std::string model, Clock::time_point start, Batch& batch, int index) {
  auto permit = co_await slots.Acquire();
  HttpResponse response = co_await http.Send(bench::RawMessagesRequest(base_url, model));
  if (response.status == 200) ++batch.answered;
  batch.finished[index] = std::chrono::duration<double>(Clock::now() - start).count();
}

Batch RunRawBatch(const std::string& base_url, const std::string& model) {
  asio::io_context loop;
  auto http = MakeCurlHttpClient(loop.get_executor());
  AsyncSemaphore slots(CONCURRENCY);
  Batch batch;
  batch.finished.assign(REQUESTS, 0.0);
  auto start = Clock::now();
  for (int i = 0; i < REQUESTS; ++i) {
    asio::co_spawn(loop, OneRawRequest(slots, *http, base_url, model, start, batch, i),
                   asio::detached);
  }
  loop.run();
  return batch;
}

double Latest(const Batch& batch) {
  return *std::max_element(batch.finished.begin(), batch.finished.end());
}

double LatestOfTheOthers(const Batch& batch) {
  double latest = 0;
  for (int i = 1; i < REQUESTS; ++i) latest = std::max(latest, batch.finished[i]);
  return latest;
}

nlohmann::ordered_json Scenario() {
  nlohmann::ordered_json scenario;
  scenario["rules"] = nlohmann::ordered_json::array();
  for (const char* marker : {"FIRST-ASYNC", "FIRST-BLOCKING"}) {
    scenario["rules"].push_back(
        {{"match", marker}, {"times", 1}, {"status", 429}, {"delay_ms", 200}});
  }
  scenario["default"] = {{"answer", {{"ok", true}}}, {"delay_ms", 200}};
  return scenario;
}

// A back-off that blocks the loop, to show what the asynchronous one saves.
class BlockingRetryClock : public RetryClock {
 public:
  Task<void> Wait(std::chrono::milliseconds wait) override {
    std::this_thread::sleep_for(wait);
    co_return;
  }
};

void Report(const char* label, double seconds, double ideal, int answered) {
  std::printf("  %-52s %5.2f s = %4.2f x ideal %.2f s (%d/%d answered)\n", label, seconds,
              seconds / ideal, ideal, answered, REQUESTS);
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
  TimerRetryClock timer;
  BlockingRetryClock blocking_clock;
  const AiContext ai{client, ledger, progress, timer};

  const double two_waves = 2 * ANSWER_SECONDS;
  const double three_waves = 3 * ANSWER_SECONDS;  // 59 requests on 29 free slots
  std::printf("AI fan-out: %d requests, %d at once, the fake answers after %.0f ms\n", REQUESTS,
              CONCURRENCY, ANSWER_SECONDS * 1000);
  RunBatch(ai, "Warm-up.");  // connections and the fake's threads are ready afterwards

  // After the warm-up the client knows the model the service offers.
  Batch raw = RunRawBatch(fake.base_url(), client.model_name());
  Report("HTTP client alone (the floor of this machine):", Latest(raw), two_waves, raw.answered);
  Batch plain = RunBatch(ai, "Request 0.");
  double plain_seconds = Latest(plain);
  Report("through the request layer:", plain_seconds, two_waves, plain.answered);

  Batch async = RunBatch(ai, "FIRST-ASYNC");
  Report("first answered 429 once, asynchronous back-off, other 59:", LatestOfTheOthers(async),
         three_waves, async.answered);
  std::printf("  %-52s %5.2f s\n", "  (the first, after its back-off)", async.finished[0]);

  Batch blocking = RunBatch({client, ledger, progress, blocking_clock}, "FIRST-BLOCKING");
  Report("the same with a back-off that blocks the loop, other 59:", LatestOfTheOthers(blocking),
         three_waves, blocking.answered);

  std::printf(
      "ratios: fan-out %.2f (bound 1.15; HTTP alone %.2f), with a 429 %.2f (bound 1.15), "
      "blocking back-off %.2f\n",
      plain_seconds / two_waves, Latest(raw) / two_waves, LatestOfTheOthers(async) / three_waves,
      LatestOfTheOthers(blocking) / three_waves);
  return 0;
}

}  // namespace
}  // namespace vantrel

int main() { return vantrel::Main(); }
