#include "ai/usage_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "support/json_write.h"

namespace vantrel {
namespace {

const char* RunEndName(RunEnd end, bool budget_stopped) {
  if (budget_stopped) return "token_budget";
  switch (end) {
    case RunEnd::kCompleted:
      return "completed";
    case RunEnd::kFailed:
      return "failed";
    case RunEnd::kInterrupted:
      return "interrupted";
  }
  return "failed";
}

ordered_json CountsJson(const UsageCounts& counts) {
  return {{"requests", counts.requests},
          {"retries", counts.retries},
          {"failed_requests", counts.failed_requests},
          {"input_tokens", counts.input_tokens},
          {"output_tokens", counts.output_tokens},
          {"total_tokens", counts.tokens()},
          {"estimated_answers", counts.estimated_answers}};
}

// The cost of the priced entries, and whether some entry had no price.
struct TotalCost {
  double priced = 0;
  bool any_priced = false;
  bool any_unpriced = false;
};

TotalCost TotalCostOf(const UsageLedger& ledger) {
  TotalCost total;
  for (const UsageEntry& entry : ledger.entries()) {
    if (auto price = ledger.settings().prices.PriceOf(entry.model)) {
      total.priced += CostOf(*price, entry.counts.input_tokens, entry.counts.output_tokens);
      total.any_priced = true;
    } else {
      total.any_unpriced = true;
    }
  }
  return total;
}

std::string Dollars(double cost) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", cost);
  return text;
}

}  // namespace

ordered_json UsageRecord(const UsageLedger& ledger, RunEnd end) {
  const PriceTable& prices = ledger.settings().prices;
  ordered_json record = ordered_json::object();
  record["run_end"] = RunEndName(end, ledger.budget_stop().has_value());
  record["currency"] = "USD";
  record["prices_taken"] = prices.taken();
  record["prices_source"] = prices.source();
  record["prices_overridden"] = prices.overridden();
  record["token_budget"] = ledger.settings().token_budget
                               ? ordered_json(*ledger.settings().token_budget)
                               : ordered_json(nullptr);
  if (const auto& stop = ledger.budget_stop()) {
    record["budget_stop"] = {{"phase", stop->phase}, {"tokens_used", stop->tokens_used}};
  } else {
    record["budget_stop"] = nullptr;
  }
  record["failed_gates"] = ledger.failed_gates();
  if (!ledger.replay().is_null()) record["replay"] = ledger.replay();
  if (!ledger.baseline().is_null()) record["baseline"] = ledger.baseline();
  ordered_json entries = ordered_json::array();
  for (const UsageEntry& entry : ledger.entries()) {
    ordered_json row = {{"phase", entry.phase}, {"model", entry.model}};
    row.update(CountsJson(entry.counts));
    if (auto price = prices.PriceOf(entry.model)) {
      row["price_per_million"] = {{"input", price->input_per_million},
                                  {"output", price->output_per_million}};
      row["cost"] = CostOf(*price, entry.counts.input_tokens, entry.counts.output_tokens);
    } else {
      row["price_per_million"] = nullptr;
      row["cost"] = nullptr;
    }
    entries.push_back(std::move(row));
  }
  record["entries"] = std::move(entries);
  ordered_json totals = CountsJson(ledger.Totals());
  const TotalCost cost = TotalCostOf(ledger);
  const bool nothing_spent = ledger.entries().empty();
  totals["cost"] =
      cost.any_priced || nothing_spent ? ordered_json(cost.priced) : ordered_json(nullptr);
  // A total that leaves out models without a price says so, and one whose
  // tokens are partly estimated (the service reported none) too.
  const bool estimated = ledger.Totals().estimated_answers > 0;
  totals["cost_complete"] = !cost.any_unpriced && !estimated;
  totals["tokens_estimated"] = estimated;
  record["totals"] = std::move(totals);
  return record;
}

std::string UsageTable(const UsageLedger& ledger) {
  using Row = std::vector<std::string>;
  std::vector<Row> rows = {{"Phase", "Model", "Requests", "Retries", "Failed", "Input tokens",
                            "Output tokens", "Cost (USD)"}};
  auto counts_cells = [](const UsageCounts& counts) {
    return Row{std::to_string(counts.requests), std::to_string(counts.retries),
               std::to_string(counts.failed_requests), std::to_string(counts.input_tokens),
               std::to_string(counts.output_tokens)};
  };
  for (const UsageEntry& entry : ledger.entries()) {
    Row row = {entry.phase, entry.model};
    for (auto& cell : counts_cells(entry.counts)) row.push_back(std::move(cell));
    auto price = ledger.settings().prices.PriceOf(entry.model);
    row.push_back(
        price ? Dollars(CostOf(*price, entry.counts.input_tokens, entry.counts.output_tokens))
              : "unknown price");
    rows.push_back(std::move(row));
  }
  Row total = {"Total", ""};
  for (auto& cell : counts_cells(ledger.Totals())) total.push_back(std::move(cell));
  const TotalCost cost = TotalCostOf(ledger);
  total.push_back(ledger.entries().empty() ? Dollars(0)
                  : !cost.any_priced       ? "unknown price"
                  : cost.any_unpriced      ? Dollars(cost.priced) + " + unknown"
                                           : Dollars(cost.priced));
  rows.push_back(std::move(total));

  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::ostringstream out;
  out << "AI SPEND\n";
  for (const Row& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      // Names to the left, numbers to the right.
      const std::string pad(widths[i] - row[i].size(), ' ');
      if (i > 0) line += "  ";
      line += i < 2 ? row[i] + pad : pad + row[i];
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
  }
  const PriceTable& prices = ledger.settings().prices;
  out << "Prices in US dollars per million tokens, taken "
      << (prices.taken().empty() ? "at an unknown date" : prices.taken())
      << (prices.overridden() ? ", with the configuration's ai_prices" : "") << ".\n";
  if (const long long estimated = ledger.Totals().estimated_answers; estimated > 0) {
    out << "The tokens of " << estimated << (estimated == 1 ? " answer are" : " answers are")
        << " estimated from the text sizes: the service reported no readable counts.\n";
  }
  if (const auto& stop = ledger.budget_stop()) out << BudgetStopNotice(*stop) << '\n';
  out << '\n';
  return out.str();
}

void WriteUsageFile(const std::filesystem::path& run_dir, const UsageLedger& ledger, RunEnd end) {
  WriteJsonFile(run_dir / USAGE_FILE, UsageRecord(ledger, end));
}

}  // namespace vantrel
