#include "cli/review_settings.h"

#include "support/errors.h"

namespace vantrel {

void AddReviewOptions(OptionBuilder& options) {
  options.Default(
      options.Value("--report-max",
                    "Cap the number of issues reviewed (default: " +
                        std::to_string(DEFAULT_REPORT_MAX) + "; 0 or less reviews every issue).",
                    ValueKind::kInteger),
      "--report-max", DEFAULT_REPORT_MAX);
  options.Default(
      options.Value("--report-threshold", "The check confidence threshold to include in report.",
                    ValueKind::kInteger),
      "--report-threshold", DEFAULT_REPORT_THRESHOLD);
}

int ReportMax(const ordered_json& value) {
  if (!value.is_number_integer()) {
    throw ConfigError("Invalid report max (" + value.dump() + "); must be an integer.");
  }
  return value.get<long long>() < 1 ? 0 : static_cast<int>(value.get<long long>());
}

int ReportThreshold(const ordered_json& value) {
  if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 10) {
    std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw ConfigError("Invalid report threshold (" + shown + "); must be between 1 and 10.");
  }
  return static_cast<int>(value.get<long long>());
}

}  // namespace vantrel
