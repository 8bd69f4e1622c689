/*
 * Registers --report-max and --report-threshold and turns the values Choose returns into checked
 * integers. A value of the wrong type raises ConfigError.
 */
#include "cli/review_settings.h"

#include "support/errors.h"

namespace vantrel {

void AddReviewOptions(OptionBinder& options, ScArgs& sc) {
  options
      .Value(sc.report_max,
             "Cap the number of issues reviewed (default: " + std::to_string(DEFAULT_REPORT_MAX) +
                 "; 0 or less reviews every issue).")
      ->default_str(std::to_string(DEFAULT_REPORT_MAX));
  options.Value(sc.report_threshold, "The check confidence threshold to include in report.")
      ->default_str(std::to_string(DEFAULT_REPORT_THRESHOLD));
}

int ReportMax(const ScArgs& given, const Configuration& config) {
  const ordered_json value = Choose(given.report_max, config, DEFAULT_REPORT_MAX);
  if (!value.is_number_integer()) {
    throw ConfigError("Invalid report max (" + value.dump() + "); must be an integer.");
  }
  // Below 1 clamps to 0: -3 and 0 both give 0, while 25 gives 25.
  return value.get<long long>() < 1 ? 0 : static_cast<int>(value.get<long long>());
}

int ReportThreshold(const ScArgs& given, const Configuration& config) {
  const ordered_json value = Choose(given.report_threshold, config, DEFAULT_REPORT_THRESHOLD);
  // The range is inclusive, so 1 and 10 pass and 0 or 11 fail.
  if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 10) {
    // A string is shown in the message without JSON quotes.
    std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    throw ConfigError("Invalid report threshold (" + shown + "); must be between 1 and 10.");
  }
  return static_cast<int>(value.get<long long>());
}

}  // namespace vantrel
