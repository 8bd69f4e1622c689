// The tests' AI: the fake AI service answering from scenario rules, with
// this process's primary client installed against it (Anthropic wire
// format), and a log that keeps what it is told.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "ai/auto_pick.h"
#include "ai/client.h"
#include "support/log.h"
#include "tests/support/fake_ai_process.h"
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
    AutoPick(options, false);
  }
  ~FakeAiClient() {
    ClearClients();
    unsetenv("ANTHROPIC_BASE_URL");
  }
  FakeAiClient(const FakeAiClient&) = delete;
  FakeAiClient& operator=(const FakeAiClient&) = delete;

  std::vector<ordered_json> Requests() const { return fake_.Requests(); }
  const FakeAiProcess& process() const { return fake_; }

 private:
  FakeAiProcess fake_;
};

}  // namespace vantrel::testing
