#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/configuration.h"
#include "support/errors.h"

namespace vantrel {
namespace {

constexpr const char* ENV = "VANTREL_PRECEDENCE_TEST";

// One row per combination of the four sources.
TEST(PrecedenceTest, TableOfSources) {
  struct Case {
    const char* name;
    std::optional<std::string> command_line;
    std::optional<ordered_json> config;  // nullopt: key absent
    std::optional<std::string> env;      // nullopt: unset
    ordered_json expected;
  };
  const Case cases[] = {
      {"command line wins", "cli", ordered_json("cfg"), "env", "cli"},
      {"config beats environment", std::nullopt, ordered_json("cfg"), "env", "cfg"},
      {"null key falls to default, skipping env", std::nullopt, ordered_json(nullptr), "env",
       "default"},
      {"absent key reads environment", std::nullopt, std::nullopt, "env", "env"},
      {"empty environment value counts as set", std::nullopt, std::nullopt, "", ""},
      {"nothing gives the default", std::nullopt, std::nullopt, std::nullopt, "default"},
      {"false in the config is a value", std::nullopt, ordered_json(false), "env", false},
  };
  for (const auto& c : cases) {
    Option<std::string> option("openai_key", TOP_LEVEL, ENV, ValueKind::kJson);
    option.given = c.command_line;
    ordered_json source = ordered_json::object();
    if (c.config) source["openai_key"] = *c.config;
    if (c.env) {
      setenv(ENV, c.env->c_str(), 1);
    } else {
      unsetenv(ENV);
    }
    EXPECT_EQ(Choose(option, Configuration(source), "default"), c.expected) << c.name;
  }
  unsetenv(ENV);
}

TEST(PrecedenceTest, DefaultsDoNotCountAsGiven) {
  Option<long long> max_tests("max_tests");
  const ordered_json source = {{"max_tests", 4}};
  const ordered_json empty = ordered_json::object();
  EXPECT_EQ(Choose(max_tests, Configuration(source), 10), 4);
  EXPECT_EQ(Choose(max_tests, Configuration(empty), 10), 10);
  max_tests.given = 2;
  EXPECT_EQ(Choose(max_tests, Configuration(source), 10), 2);
}

// A configuration value must have its setting's type; a quoted number is
// read as the number, anything else of the wrong type is refused by name.
TEST(PrecedenceTest, ConfigurationValuesOfTheWrongTypeAreRefused) {
  const OptionKey fail_on_priority{"fail_on_priority", ValueKind::kInteger, TOP_LEVEL};
  const OptionKey ratio{"ratio", ValueKind::kNumber, TOP_LEVEL};
  const OptionKey quiet{"quiet", ValueKind::kFlag, TOP_LEVEL};
  struct Case {
    const OptionKey& key;
    ordered_json value;
    std::optional<ordered_json> read;  // nullopt: refused
    const char* message;
  };
  const Case cases[] = {
      {fail_on_priority, 8, 8, ""},
      {fail_on_priority, "8", 8, ""},
      {fail_on_priority, "high", "high", ""},  // its reader names the range
      {fail_on_priority, "2.5", "2.5", ""},
      {ratio, "0.5", 0.5, ""},
      {quiet, "no", std::nullopt,
       "Configuration key \"quiet\" must be true or false, not a string."},
  };
  for (const Case& c : cases) {
    const std::string name(c.key.name);
    SCOPED_TRACE(name + " " + c.value.dump());
    const ordered_json source = {{name, c.value}};
    try {
      const ordered_json read = Choose(std::nullopt, c.key, Configuration(source));
      ASSERT_TRUE(c.read) << "accepted as " << read.dump();
      EXPECT_EQ(read, *c.read);
    } catch (const ConfigError& refused) {
      EXPECT_FALSE(c.read);
      EXPECT_STREQ(refused.what(), c.message);
    }
  }
}

TEST(PrecedenceTest, CommandLineOnlyOptionsAndFileOnlyKeys) {
  Option<std::string> x("x", COMMAND_LINE_ONLY, ENV);
  const ordered_json source = {{"x", "from file"}, {"present_null", nullptr}};
  const Configuration config(source);
  setenv(ENV, "from env", 1);
  EXPECT_EQ(Choose(x, config, "d"), "from env");
  unsetenv(ENV);
  EXPECT_EQ(Choose(x, config, "d"), "d");
  x.given = "given";
  setenv(ENV, "from env", 1);
  EXPECT_EQ(Choose(x, config, "d"), "given");
  unsetenv(ENV);
  const OptionKey present_null{"present_null", ValueKind::kJson, TOP_LEVEL};
  const OptionKey absent{"absent", ValueKind::kJson, TOP_LEVEL};
  ASSERT_TRUE(config.Find(present_null));
  EXPECT_TRUE(config.Find(present_null)->is_null());
  EXPECT_EQ(config.Find(absent).value_or("d"), "d");
}

}  // namespace
}  // namespace vantrel
