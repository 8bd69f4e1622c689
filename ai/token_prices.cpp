#include "ai/token_prices.h"

#include <cctype>

#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

double PerMillion(const ordered_json& entry, const char* key, const std::string& where) {
  auto found = entry.find(key);
  if (found == entry.end() || !found->is_number() || found->get<double>() < 0) {
    throw ConfigError(where + " needs \"" + key +
                      "\": the price in US dollars per million tokens (a number, 0 or more).");
  }
  return found->get<double>();
}

// "-2024-08-06", "-20241022", "-001", "-latest": a version of the same model.
bool IsVersionSuffix(const std::string& rest) {
  if (rest == "-latest") return true;
  return rest.size() > 1 && rest[0] == '-' && std::isdigit(static_cast<unsigned char>(rest[1])) &&
         rest.find_first_not_of("0123456789-") == std::string::npos;
}

}  // namespace

PriceTable PriceTable::FromJson(const ordered_json& table, const std::string& what) {
  if (!table.is_object()) throw ConfigError(what + " must be a JSON object.");
  PriceTable prices;
  prices.taken_ = table.value("taken", "");
  prices.source_ = table.value("source", "");
  prices.Override(table.contains("models") ? table.at("models") : ordered_json::object(), what);
  prices.overridden_ = false;
  return prices;
}

PriceTable PriceTable::Load(const std::filesystem::path& file, const ordered_json& overrides) {
  // Without the file the costs are unknown; a run is never refused for it.
  PriceTable prices;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    ordered_json table;
    try {
      table = ReadJsonFile(file);
    } catch (const std::exception& failure) {
      throw ConfigError("The AI price table cannot be read: " + std::string(failure.what()));
    }
    prices = FromJson(table, file.string());
  }
  if (!overrides.is_null()) prices.Override(overrides, "Configuration key \"ai_prices\"");
  return prices;
}

void PriceTable::Override(const ordered_json& models, const std::string& what) {
  if (!models.is_object()) {
    throw ConfigError(
        what + " must be an object of models: {\"<model>\": {\"input\": n, \"output\": n}}.");
  }
  for (const auto& [model, entry] : models.items()) {
    const std::string where = what + ", model \"" + model + "\",";
    if (!entry.is_object()) throw ConfigError(where + " must be an object.");
    prices_[model] = {PerMillion(entry, "input", where), PerMillion(entry, "output", where)};
  }
  overridden_ = overridden_ || !models.empty();
}

std::optional<TokenPrice> PriceTable::PriceOf(const std::string& model) const {
  if (auto exact = prices_.find(model); exact != prices_.end()) return exact->second;
  std::optional<TokenPrice> best;
  std::size_t best_length = 0;
  for (const auto& [name, price] : prices_) {
    if (name.size() > best_length && model.size() > name.size() && model.starts_with(name) &&
        IsVersionSuffix(model.substr(name.size()))) {
      best = price;
      best_length = name.size();
    }
  }
  return best;
}

double CostOf(const TokenPrice& price, long long input_tokens, long long output_tokens) {
  return (static_cast<double>(input_tokens) * price.input_per_million +
          static_cast<double>(output_tokens) * price.output_per_million) /
         1e6;
}

}  // namespace vantrel
