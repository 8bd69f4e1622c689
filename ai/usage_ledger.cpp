#include "ai/usage_ledger.h"

#include "support/command_progress.h"

namespace vantrel {

void UsageCounts::Add(const UsageCounts& other) {
  requests += other.requests;
  retries += other.retries;
  failed_requests += other.failed_requests;
  input_tokens += other.input_tokens;
  output_tokens += other.output_tokens;
}

TokenBudgetExhausted::TokenBudgetExhausted(const BudgetStop& stop)
    : CommandStopped("The AI token budget of " + std::to_string(stop.budget) +
                     " tokens is used up (" + std::to_string(stop.tokens_used) +
                     " tokens used) during " + stop.phase + "; no further AI request was sent."),
      stop_(stop) {}

std::string BudgetStopNotice(const BudgetStop& stop) {
  return "The AI token budget of " + std::to_string(stop.budget) +
         " tokens ended this run during " + stop.phase + ".";
}

void UsageLedger::Reset(UsageLedgerSettings settings) {
  settings_ = std::move(settings);
  entries_.clear();
  budget_stop_.reset();
}

std::string UsageLedger::CurrentPhase() const {
  std::string phase = CurrentProgress().PhaseName();
  return phase.empty() ? fallback_phase_ : phase;
}

UsageCounts& UsageLedger::CountsFor(const std::string& model) {
  const std::string phase = CurrentPhase();
  for (UsageEntry& entry : entries_) {
    if (entry.phase == phase && entry.model == model) return entry.counts;
  }
  return entries_.emplace_back(UsageEntry{phase, model, {}}).counts;
}

void UsageLedger::CheckBudget() {
  if (!settings_.token_budget) return;
  const long long used = Totals().tokens();
  if (used < *settings_.token_budget) return;
  if (!budget_stop_) budget_stop_ = BudgetStop{*settings_.token_budget, used, CurrentPhase()};
  throw TokenBudgetExhausted(*budget_stop_);
}

UsageCounts UsageLedger::Totals() const {
  UsageCounts totals;
  for (const UsageEntry& entry : entries_) totals.Add(entry.counts);
  return totals;
}

UsageLedger& TheUsageLedger() {
  static UsageLedger ledger;
  return ledger;
}

}  // namespace vantrel
