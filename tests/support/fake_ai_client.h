// The tests' AI: the fake AI service answering from scenario rules, with a
// client against it (Anthropic wire format), its own usage ledger, and the
// context that hands them to the code under test.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "ai/ai_services.h"
#include "ai/auto_pick.h"
#include "ai/client.h"
#include "support/log.h"
#include "support/progress.h"
#include "tests/support/fake_ai_process.h"
#include "tests/support/no_retry_waits.h"
#include "tests/support/recording_log.h"

namespace vantrel::testing {

inline constexpr const char* FAKE_ANTHROPIC_KEY = "sk-ant-test-key";

// A scenario of rules tried in order; unmatched prompts get {}.
inline ordered_json Scenario(std::vector<ordered_json> rules) {
  ordered_json scenario = {{"keys", {{"anthropic", FAKE_ANTHROPIC_KEY}}},
                           {"rules", ordered_json::array()}};
  for (auto& rule : rules) scenario["rules"].push_back(std::move(rule));
  scenario["default"] = {{"answer", ordered_json::object()}};
  return scenario;
}

class FakeAiClient {
 public:
  explicit FakeAiClient(std::vector<ordered_json> rules) : fake_(Scenario(std::move(rules))) {
    setenv("ANTHROPIC_BASE_URL", fake_.base_url().c_str(), 1);
    AiOptions options;
    options.anthropic_key = FAKE_ANTHROPIC_KEY;
    RunToCompletion(AutoPick(options, false, services_));
  }
  ~FakeAiClient() { unsetenv("ANTHROPIC_BASE_URL"); }
  FakeAiClient(const FakeAiClient&) = delete;
  FakeAiClient& operator=(const FakeAiClient&) = delete;

  // The client and the ledger, with a display that shows nothing and
  // retries that do not wait, unless the test gives its own.
  AiContext Context() { return Context(quiet_, no_waits_); }
  AiContext Context(Progress& progress) { return Context(progress, no_waits_); }
  AiContext Context(Progress& progress, RetryClock& clock) {
    return {*services_.client, services_.ledger, progress, clock};
  }
  Client& client() { return *services_.client; }
  UsageLedger& ledger() { return services_.ledger; }

  std::vector<ordered_json> Requests() const { return fake_.Requests(); }
  const FakeAiProcess& process() const { return fake_; }

 private:
  FakeAiProcess fake_;
  AiServices services_;
  QuietProgress quiet_;
  NoRetryWaits no_waits_;
};

}  // namespace vantrel::testing
