// The AI spend ledger of the running command: per phase and model, the
// requests of the request layer with their retries, failures and tokens,
// and the token budget that stops the command before it sends more. The
// phase is the current phase of the progress display the request reports
// to (the command's name when it shows none). One per process, used on the
// event loop's thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ai/client.h"
#include "ai/token_prices.h"
#include "support/progress.h"

namespace vantrel {

inline constexpr const char* USAGE_FILE = "usage.json";

struct UsageCounts {
  long long requests = 0;
  long long retries = 0;
  long long failed_requests = 0;  // requests that gave no answer
  long long input_tokens = 0;
  long long output_tokens = 0;
  long long estimated_answers = 0;  // answers whose tokens are estimated

  long long tokens() const { return input_tokens + output_tokens; }
  void Add(const UsageCounts& other);
};

// What one call sent and got, for the estimate of its tokens.
struct CallSizes {
  std::size_t prompt_chars = 0;
  int images = 0;
  std::size_t answer_chars = 0;
};

// Counts that no call can have spent: the largest context windows hold a
// few million tokens.
inline constexpr long long MAX_REPORTED_TOKENS = 20'000'000;
// The estimate: about four characters of text per token, and what the
// services charge for a screenshot at the sizes the program sends.
inline constexpr std::size_t CHARS_PER_TOKEN = 4;
inline constexpr long long TOKENS_PER_IMAGE = 1'600;

// Adds one answer's tokens to counts: the service's counts when it gave
// readable ones (neither negative nor above MAX_REPORTED_TOKENS), else an
// estimate from sizes, counted in estimated_answers, so that the budget
// holds also against a service that reports nothing.
void CountAnswerTokens(UsageCounts& counts, const std::optional<TokenUsage>& reported,
                       const CallSizes& sizes);

struct UsageEntry {
  std::string phase;
  std::string model;
  UsageCounts counts;
};

// Where the budget ended the command.
struct BudgetStop {
  long long budget = 0;
  long long tokens_used = 0;
  std::string phase;
};

// Raised instead of sending a request once the tokens used reach the
// budget. The message is one line naming both.
class TokenBudgetExhausted : public CommandStopped {
 public:
  explicit TokenBudgetExhausted(const BudgetStop& stop);
  const BudgetStop& stop() const { return stop_; }

 private:
  BudgetStop stop_;
};

// "The AI token budget of <n> tokens ended this run during <phase>."
std::string BudgetStopNotice(const BudgetStop& stop);

struct UsageLedgerOptions {
  std::optional<long long> token_budget;  // input plus output tokens
  PriceTable prices;
};

class UsageLedger {
 public:
  // A fresh ledger for a command: counts cleared, settings replaced.
  void Reset(UsageLedgerOptions settings);
  // The phase of requests made while the display shows none.
  void SetFallbackPhase(std::string phase) { fallback_phase_ = std::move(phase); }

  // The counts for model of the phase progress shows; the reference stays
  // valid until the next Reset, so a request in flight keeps counting where
  // it started.
  UsageCounts& CountsFor(const std::string& model, const Progress& progress);
  // Raises TokenBudgetExhausted (and remembers where: the phase progress
  // shows) when the tokens used have reached the budget.
  void CheckBudget(const Progress& progress);

  const std::deque<UsageEntry>& entries() const { return entries_; }
  UsageCounts Totals() const;
  const UsageLedgerOptions& settings() const { return settings_; }
  const std::optional<BudgetStop>& budget_stop() const { return budget_stop_; }

  // The CI gates that failed a run whose work completed (one line each).
  void RecordFailedGates(std::vector<std::string> lines) { failed_gates_ = std::move(lines); }
  const std::vector<std::string>& failed_gates() const { return failed_gates_; }
  // What replaying recorded tests saved: their counts and the AI requests
  // made and saved (an object; null when no test was replayed).
  void RecordReplay(ordered_json totals) { replay_ = std::move(totals); }
  const ordered_json& replay() const { return replay_; }
  // The baseline run the findings were compared with, and the counts (an
  // object; null when there was no baseline).
  void RecordBaseline(ordered_json baseline) { baseline_ = std::move(baseline); }
  const ordered_json& baseline() const { return baseline_; }

 private:
  std::string PhaseOf(const Progress& progress) const;

  UsageLedgerOptions settings_;
  std::string fallback_phase_;
  std::deque<UsageEntry> entries_;
  std::optional<BudgetStop> budget_stop_;
  std::vector<std::string> failed_gates_;
  ordered_json replay_;
  ordered_json baseline_;
};

}  // namespace vantrel
