#include "cli/precedence.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    Args args;
    if (c.command_line) args.SetGiven("openai_key", *c.command_line);
    ordered_json source = ordered_json::object();
    if (c.config) source["openai_key"] = *c.config;
    if (c.env) {
      setenv(ENV, c.env->c_str(), 1);
    } else {
      unsetenv(ENV);
    }
    EXPECT_EQ(ExtractArgThenKey(args, source, "openai_key", std::string(ENV), "default"),
              c.expected)
        << c.name;
  }
  unsetenv(ENV);
}

TEST(PrecedenceTest, ParserDefaultsDoNotCountAsGiven) {
  Args args;
  args.SetDefault("max_tests", 10);
  ordered_json source = {{"max_tests", 4}};
  EXPECT_EQ(ExtractArgThenKey(args, source, "max_tests"), 4);
  EXPECT_EQ(ExtractArgThenKey(args, ordered_json::object(), "max_tests"), 10);
  args.SetGiven("max_tests", 2);
  EXPECT_EQ(ExtractArgThenKey(args, source, "max_tests"), 2);
}

// A configuration value must have its setting's type; a quoted number is
// read as the number, anything else of the wrong type is refused by name.
TEST(PrecedenceTest, ConfigurationValuesOfTheWrongTypeAreRefused) {
  Args args;
  args.SetKind("fail_on_priority", ValueKind::kInteger);
  args.SetKind("ratio", ValueKind::kNumber);
  args.SetKind("quiet", ValueKind::kFlag);
  struct Case {
    const char* key;
    ordered_json value;
    std::optional<ordered_json> read;  // nullopt: refused
    const char* message;
  };
  const Case cases[] = {
      {"fail_on_priority", 8, 8, ""},
      {"fail_on_priority", "8", 8, ""},
      {"fail_on_priority", "high", "high", ""},  // its reader names the range
      {"fail_on_priority", "2.5", "2.5", ""},
      {"ratio", "0.5", 0.5, ""},
      {"quiet", "no", std::nullopt,
       "Configuration key \"quiet\" must be true or false, not a string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    const ordered_json source = {{c.key, c.value}};
    try {
      const ordered_json read = ExtractArgThenKey(args, source, c.key);
      ASSERT_TRUE(c.read) << "accepted as " << read.dump();
      EXPECT_EQ(read, *c.read);
    } catch (const ConfigError& refused) {
      EXPECT_FALSE(c.read);
      EXPECT_STREQ(refused.what(), c.message);
    }
  }
}

TEST(PrecedenceTest, ExtractArgAndExtractKey) {
  Args args;
  setenv(ENV, "from env", 1);
  EXPECT_EQ(ExtractArg(args, "x", std::string(ENV), "d"), "from env");
  EXPECT_EQ(ExtractArg(args, "x", std::nullopt, "d"), "d");
  args.SetGiven("x", "given");
  EXPECT_EQ(ExtractArg(args, "x", std::string(ENV), "d"), "given");
  unsetenv(ENV);
  ordered_json source = {{"present_null", nullptr}};
  EXPECT_TRUE(ExtractKey(source, "present_null", "d").is_null());
  EXPECT_EQ(ExtractKey(source, "absent", "d"), "d");
}

}  // namespace
}  // namespace vantrel
