// --no-rule-checks (configuration key no_rule_checks), shared by `sc`,
// `scrape` and `static-checks`: skips the accessibility rule checks of the
// capture and the rule issues made from them.
#pragma once

#include "cli/command_line.h"
#include "cli/configuration.h"
#include "cli/option_binder.h"

namespace vantrel {

void AddRuleChecksOption(OptionBinder& options, ScArgs& sc);

// True unless the command line or the configuration turns the checks off.
bool RuleChecksEnabled(const ScArgs& given, const Configuration& config);

}  // namespace vantrel
