/*
 * Registers the --no-rule-checks switch and turns it into whether the rule checks run.
 */
#include "cli/rule_checks_option.h"

namespace vantrel {

void AddRuleChecksOption(OptionBinder& options, ScArgs& sc) {
  options.Flag(sc.no_rule_checks,
               "Skip the accessibility rule checks (axe-core) of the captured page.");
}

bool RuleChecksEnabled(const ScArgs& given, const Configuration& config) {
  return !IsTrue(Choose(given.no_rule_checks, config));
}

}  // namespace vantrel
