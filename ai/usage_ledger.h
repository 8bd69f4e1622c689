// The AI spend ledger of the running command: per phase and model, the
// requests of the request layer with their retries, failures and tokens,
// and the token budget that stops the command before it sends more. The
// phase is the progress display's current phase (the command's name when
// it shows none). One per process, used on the event loop's thread only.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "ai/client.h"
#include "ai/token_prices.h"

namespace vantrel {

inline constexpr const char* USAGE_FILE = "usage.json";

struct UsageCounts {
  long long requests = 0;
  long long retries = 0;
  long long failed_requests = 0;  // requests that gave no answer
  long long input_tokens = 0;
  long long output_tokens = 0;

  long long tokens() const { return input_tokens + output_tokens; }
  void Add(const UsageCounts& other);
};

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

struct UsageLedgerSettings {
  std::optional<long long> token_budget;  // input plus output tokens
  PriceTable prices;
};

class UsageLedger {
 public:
  // A fresh ledger for a command: counts cleared, settings replaced.
  void Reset(UsageLedgerSettings settings);
  // The phase of requests made while the display shows none.
  void SetFallbackPhase(std::string phase) { fallback_phase_ = std::move(phase); }

  // The counts of the current phase for model; the reference stays valid
  // until the next Reset, so a request in flight keeps counting where it
  // started.
  UsageCounts& CountsFor(const std::string& model);
  // Raises TokenBudgetExhausted (and remembers where) when the tokens used
  // have reached the budget.
  void CheckBudget();

  std::string CurrentPhase() const;
  const std::deque<UsageEntry>& entries() const { return entries_; }
  UsageCounts Totals() const;
  const UsageLedgerSettings& settings() const { return settings_; }
  const std::optional<BudgetStop>& budget_stop() const { return budget_stop_; }

 private:
  UsageLedgerSettings settings_;
  std::string fallback_phase_;
  std::deque<UsageEntry> entries_;
  std::optional<BudgetStop> budget_stop_;
};

UsageLedger& TheUsageLedger();

}  // namespace vantrel
