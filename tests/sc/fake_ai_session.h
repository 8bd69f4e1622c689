// The fake AI service with a list of scenario rules, and the primary client
// of this process installed against it (Anthropic wire format). Unmatched
// prompts get {}.
#pragma once

#include <cstdlib>
#include <vector>

#include "ai/auto_pick.h"
#include "tests/support/fake_ai_process.h"

namespace vantrel::testing {

inline constexpr const char* FAKE_ANTHROPIC_KEY = "sk-ant-sc-test";

inline ordered_json Scenario(std::vector<ordered_json> rules) {
  ordered_json scenario = {{"keys", {{"anthropic", FAKE_ANTHROPIC_KEY}}},
                           {"rules", ordered_json::array()}};
  for (auto& rule : rules) scenario["rules"].push_back(std::move(rule));
  scenario["default"] = {{"answer", ordered_json::object()}};
  return scenario;
}

class FakeAiSession {
 public:
  explicit FakeAiSession(std::vector<ordered_json> rules) : fake_(Scenario(std::move(rules))) {
    setenv("ANTHROPIC_BASE_URL", fake_.base_url().c_str(), 1);
    AIOptions options;
    options.anthropic_key = FAKE_ANTHROPIC_KEY;
    AutoPick(options, false);
  }
  ~FakeAiSession() {
    ClearClients();
    unsetenv("ANTHROPIC_BASE_URL");
  }

  std::vector<ordered_json> Requests() const { return fake_.Requests(); }
  const FakeAiProcess& process() const { return fake_; }

 private:
  FakeAiProcess fake_;
};

}  // namespace vantrel::testing
