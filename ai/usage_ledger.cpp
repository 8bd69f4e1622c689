#include "ai/usage_ledger.h"

namespace vantrel {

void UsageCounts::Add(const UsageCounts& other) {
  requests += other.requests;
  retries += other.retries;
  failed_requests += other.failed_requests;
  input_tokens += other.input_tokens;
  output_tokens += other.output_tokens;
  estimated_answers += other.estimated_answers;
}

void CountAnswerTokens(UsageCounts& counts, const std::optional<TokenUsage>& reported,
                       const CallSizes& sizes) {
  auto readable = [](long long tokens) { return tokens >= 0 && tokens <= MAX_REPORTED_TOKENS; };
  if (reported && readable(reported->input) && readable(reported->output)) {
    counts.input_tokens += reported->input;
    counts.output_tokens += reported->output;
    return;
  }
  auto text_tokens = [](std::size_t chars) {
    return static_cast<long long>((chars + CHARS_PER_TOKEN - 1) / CHARS_PER_TOKEN);
  };
  counts.input_tokens += text_tokens(sizes.prompt_chars) + sizes.images * TOKENS_PER_IMAGE;
  counts.output_tokens += text_tokens(sizes.answer_chars);
  ++counts.estimated_answers;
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

void UsageLedger::Reset(UsageLedgerOptions settings) {
  settings_ = std::move(settings);
  entries_.clear();
  budget_stop_.reset();
  failed_gates_.clear();
  replay_ = nullptr;
  baseline_ = nullptr;
}

std::string UsageLedger::PhaseOf(const Progress& progress) const {
  std::string phase = progress.PhaseName();
  return phase.empty() ? fallback_phase_ : phase;
}

UsageCounts& UsageLedger::CountsFor(const std::string& model, const Progress& progress) {
  const std::string phase = PhaseOf(progress);
  for (UsageEntry& entry : entries_) {
    if (entry.phase == phase && entry.model == model) return entry.counts;
  }
  return entries_.emplace_back(UsageEntry{phase, model, {}}).counts;
}

void UsageLedger::CheckBudget(const Progress& progress) {
  if (!settings_.token_budget) return;
  const long long used = Totals().tokens();
  if (used < *settings_.token_budget) return;
  if (!budget_stop_) budget_stop_ = BudgetStop{*settings_.token_budget, used, PhaseOf(progress)};
  throw TokenBudgetExhausted(*budget_stop_);
}

UsageCounts UsageLedger::Totals() const {
  UsageCounts totals;
  for (const UsageEntry& entry : entries_) totals.Add(entry.counts);
  return totals;
}

}  // namespace vantrel
