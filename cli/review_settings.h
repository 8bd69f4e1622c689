// The review's two settings, shared by `sc` and `static-checks`: how many
// reviewed issues the report keeps and the confidence an issue needs.
#pragma once

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"
#include "support/options.h"

namespace vantrel {

// --report-max and --report-threshold with their defaults.
void AddReviewOptions(OptionBinder& options, ScArgs& sc);

// Values below 1 mean no cap (0), when given. Raises "Invalid report max (<value>);
// must be an integer." for anything but an integer.
int ReportMax(const ScArgs& given, const Configuration& config);

// Raises "Invalid report threshold (<value>); must be between 1 and 10."
// for anything but an integer from 1 to 10.
int ReportThreshold(const ScArgs& given, const Configuration& config);

}  // namespace vantrel
