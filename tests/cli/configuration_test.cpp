// The configuration reader: keys no option knows are named with the key
// meant, and a value of the wrong type is refused with its key.
#include "cli/configuration.h"

#include <gtest/gtest.h>

#include "cli/ai_group.h"
#include "cli/command_table.h"
#include "support/errors.h"

namespace vantrel {
namespace {

// The keys every command of the program declares, as the entry point binds them.
const KnownKeys& ProgramKeys() {
  static CLI::App root("test");
  static CommandLine line;
  static const bool bound = [] {
    for (const CommandModule& module : CommandTable()) module.parser(root, line);
    return true;
  }();
  (void)bound;
  return line.known;
}

TEST(ConfigurationTest, UnknownKeysAreNamedWithTheKeyMeant) {
  struct Case {
    const char* name;
    ordered_json cfg;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"known keys of every section",
       {{"url", "https://example.com"},
        {"max_tests", 4},
        {"ai", {{"ai_model", "m"}, {"ai_prices", ordered_json::object()}}},
        {"browser_cfg", {{"headless", true}, {"cookies", nullptr}}}},
       {}},
      {"a typo at the top level",
       {{"max_test", 4}},
       {"WARNING: Unknown configuration key \"max_test\" (ignored). Did you mean \"max_tests\"?"}},
      {"a typo in a section",
       {{"ai", {{"ai_modle", "m"}}}, {"browser_cfg", {{"headles", true}}}},
       {"WARNING: Unknown configuration key \"ai.ai_modle\" (ignored). Did you mean "
        "\"ai.ai_model\"?",
        "WARNING: Unknown configuration key \"browser_cfg.headles\" (ignored). Did you mean "
        "\"browser_cfg.headless\"?"}},
      {"nothing close",
       {{"colour_scheme", "dark"}},
       {"WARNING: Unknown configuration key \"colour_scheme\" (ignored)."}},
      {"a command-line-only option is no key of the file",
       {{"debug", true}},
       {"WARNING: Unknown configuration key \"debug\" (ignored)."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Configuration(c.cfg).UnknownKeys(ProgramKeys()), c.warnings) << c.name;
  }
}

// The message names the key where the file holds it; a section that is no
// object is refused by its own name.
TEST(ConfigurationTest, AValueOfTheWrongTypeNamesItsKey) {
  struct Case {
    ordered_json cfg;
    std::string message;
  };
  const Case cases[] = {
      {{{"quiet", "yes"}}, "Configuration key \"quiet\" must be true or false, not a string."},
      {{{"team", 5}}, "Configuration key \"team\" must be a string, not a number."},
      {{{"ai", {{"ai_model", {"a"}}}}},
       "Configuration key \"ai.ai_model\" must be a string, not an array."},
      {{{"ai", "gpt"}}, "Configuration key \"ai\" must be a JSON object."},
  };
  for (const Case& c : cases) {
    CommandLine line;
    const Configuration config(c.cfg);
    try {
      ai_group::Extract(line.ai, config);
      Choose(line.base.quiet, config);
      Choose(line.base.team, config);
      ADD_FAILURE() << "accepted " << c.cfg.dump();
    } catch (const ConfigError& refused) {
      EXPECT_EQ(refused.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace vantrel
