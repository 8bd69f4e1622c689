// The fake AI service's scenario: canned answers chosen by substrings of the
// prompt, tried in order, each optionally limited to a number of uses, with a
// default. Read once at start; picking is safe from the server's threads.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::fake_ai {

using ordered_json = nlohmann::ordered_json;

struct Usage {
  int input_tokens = 100;
  int output_tokens = 20;
};

// A model a service offers: its list entry and its output limit.
struct OfferedModel {
  std::string id;
  long long created = 0;  // seconds since the epoch
  std::optional<long long> max_output_tokens;
};

// What one service's list endpoint answers, and which models its calls take:
// the models, or an error status, or a raw body (a malformed list).
struct ModelList {
  std::vector<OfferedModel> models;
  int status = 200;
  std::optional<std::string> raw_body;
};

struct Rule {
  std::vector<std::string> match;  // all must occur in the prompt text
  std::optional<std::string> service;
  std::optional<int> times;
  std::optional<ordered_json> answer;
  std::optional<std::string> text;
  bool no_text = false;  // "text": null, an answer without any text part
  bool garbage = false;
  int status = 200;
  std::optional<std::string> error_message;
  bool wrap_in_prose = false;
  bool truncate = false;  // half the answer, stopped at the output limit
  int delay_ms = 0;
  // Answers once this many requests are in flight (delay_ms bounds the wait):
  // a test sees requests overlap without betting on a machine's speed.
  int hold_until_in_flight = 0;
  std::optional<Usage> usage;  // none: the answer carries no usage counts
};

struct Scenario {
  std::map<std::string, std::string> keys;  // service name -> expected key
  // "anthropic", "openai", "gemini" (also Vertex AI) -> the scenario's list;
  // a service without one offers the fake's built-in list.
  std::map<std::string, ModelList> models;
  std::vector<Rule> rules;
  Rule fallback;  // the "default" rule
};

// Raises std::runtime_error naming the faulty entry.
Scenario ParseScenario(const ordered_json& document);
Scenario ReadScenarioFile(const std::filesystem::path& path);

// The rule chosen for one request: an index into the rules, or none for the default.
struct Pick {
  const Rule* rule;
  std::optional<size_t> index;
};

// Chooses rules and counts their uses across the server's threads.
class RuleBook {
 public:
  explicit RuleBook(Scenario scenario);
  const Scenario& scenario() const { return scenario_; }
  Pick Choose(const std::string& service, const std::string& prompt);

 private:
  Scenario scenario_;
  std::mutex mutex_;
  std::vector<int> uses_;
};

}  // namespace vantrel::fake_ai
