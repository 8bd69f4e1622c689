#include "support/json_write.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

ordered_json Sample() {
  ordered_json value = ordered_json::object();
  value["zeta"] = "caf\u00e9 \xF0\x9F\x98\x80";
  value["alpha"] = ordered_json::array({1, 2.5, true, nullptr});
  value["nested"] = {{"b", "line\nbreak \"q\""}, {"a", ordered_json::object()}};
  value["empty"] = ordered_json::array();
  return value;
}

TEST(JsonWriteTest, PromptFormIsOneLineWithSpacedSeparatorsAndKeepsNonAscii) {
  EXPECT_EQ(ToPromptJson(Sample()),
            "{\"zeta\": \"caf\u00e9 \xF0\x9F\x98\x80\", \"alpha\": [1, 2.5, true, null], "
            "\"nested\": {\"b\": \"line\\nbreak \\\"q\\\"\", \"a\": {}}, \"empty\": []}");
}

TEST(JsonWriteTest, PromptFormSortsKeysAtEveryLevelWhenAsked) {
  EXPECT_EQ(ToPromptJson(Sample(), true),
            "{\"alpha\": [1, 2.5, true, null], \"empty\": [], "
            "\"nested\": {\"a\": {}, \"b\": \"line\\nbreak \\\"q\\\"\"}, "
            "\"zeta\": \"caf\u00e9 \xF0\x9F\x98\x80\"}");
}

TEST(JsonWriteTest, FileFormIndentsByFourAndEscapesNonAscii) {
  ordered_json value = {{"b", "caf\u00e9 \xF0\x9F\x98\x80"}, {"a", {1, ordered_json::object()}}};
  EXPECT_EQ(ToFileJson(value),
            "{\n    \"b\": \"caf\\u00e9 \\ud83d\\ude00\",\n    \"a\": [\n        1,\n"
            "        {}\n    ]\n}");
}

TEST(JsonWriteTest, TableOfScalars) {
  struct Case {
    ordered_json value;
    std::string prompt;
  };
  const Case cases[] = {
      {"tab\there", "\"tab\\there\""},
      {"\x01", "\"\\u0001\""},
      {1.0, "1.0"},
      {-3, "-3"},
      {0.1, "0.1"},
      {"back\\slash", "\"back\\\\slash\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ToPromptJson(c.value), c.prompt) << c.prompt;
}

TEST(JsonWriteTest, InvalidUtf8IsReplacedRatherThanRaising) {
  EXPECT_EQ(ToPromptJson("a\xFF"
                         "b"),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace vantrel
