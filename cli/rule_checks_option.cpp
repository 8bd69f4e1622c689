#include "cli/rule_checks_option.h"

#include "cli/precedence.h"

namespace vantrel {

void AddRuleChecksOption(OptionBuilder& options) {
  options.Flag("--no-rule-checks",
               "Skip the accessibility rule checks (axe-core) of the captured page.");
}

bool RuleChecksEnabled(const Args& args, const ordered_json& source) {
  return !IsTrue(ExtractArgThenKey(args, source, "no_rule_checks"));
}

}  // namespace vantrel
