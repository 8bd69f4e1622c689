// --no-rule-checks (configuration key no_rule_checks), shared by `sc`,
// `scrape` and `static-checks`: skips the accessibility rule checks of the
// capture and the rule issues made from them.
#pragma once

#include "cli/args.h"
#include "cli/option_builder.h"
#include "support/json.h"

namespace vantrel {

void AddRuleChecksOption(OptionBuilder& options);

// True unless the command line or the configuration turns the checks off.
bool RuleChecksEnabled(const Args& args, const ordered_json& source);

}  // namespace vantrel
