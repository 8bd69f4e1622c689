// The price table of the AI spend ledger: per model, US dollars per million
// input and output tokens. The static folder's ai_prices.json holds list
// prices with the date they were taken and their source; the configuration
// key ai.ai_prices adds or replaces models in the same form.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

inline constexpr const char* AI_PRICES_FILE = "ai_prices.json";

struct TokenPrice {
  double input_per_million = 0;
  double output_per_million = 0;
};

class PriceTable {
 public:
  PriceTable() = default;

  // The file's form: {"taken": ..., "source": ..., "models": {<model>:
  // {"input": n, "output": n}}}. what names the source in errors.
  static PriceTable FromJson(const ordered_json& table, const std::string& what);
  // Loads the static folder's table (none when the file is missing), then
  // applies overrides (a "models" object, or null). Raises ConfigError for
  // a file that cannot be read and naming a faulty entry.
  static PriceTable Load(const std::filesystem::path& file, const ordered_json& overrides);

  // Adds or replaces the entries of models ({<model>: {"input", "output"}}).
  void Override(const ordered_json& models, const std::string& what);

  // The exact name first; else a dated version of a listed model: the
  // longest listed name followed by "-" and only digits and dashes
  // ("gpt-4o-2024-08-06", "claude-3-5-sonnet-20241022") or by "-latest".
  std::optional<TokenPrice> PriceOf(const std::string& model) const;

  const std::string& taken() const { return taken_; }
  const std::string& source() const { return source_; }
  bool overridden() const { return overridden_; }

 private:
  std::map<std::string, TokenPrice> prices_;
  std::string taken_;
  std::string source_;
  bool overridden_ = false;
};

// The cost in US dollars of the tokens at price.
double CostOf(const TokenPrice& price, long long input_tokens, long long output_tokens);

}  // namespace vantrel
