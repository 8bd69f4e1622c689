#include "support/json_write.h"

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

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

// Every run file is read here, so every reader names the file that broke.
TEST(JsonWriteTest, AFileThatDoesNotParseIsAnErrorNamingItAndWhereItBreaks) {
  testing::TempDir dir;
  const struct {
    const char* content;
    const char* detail;
  } cases[] = {
      {"{\n    \"url\": \"http://127.0.0.1/\",\n    \"page_text\": \"Wel",
       "parse error at line 3, column 22: syntax error while parsing value - invalid string: "
       "missing closing quote; last read: '\"Wel'"},
      {"{\"a\": [1, 2",
       "parse error at line 1, column 12: syntax error while parsing array - "
       "unexpected end of input; expected ']'"},
      {"",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end "
       "of input; expected '[', '{', or a literal"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = dir.path() / "page_data.json";
    testing::WriteFile(file, c.content);
    try {
      ReadJsonFile(file);
      ADD_FAILURE() << c.content;
    } catch (const JsonFileError& failure) {
      EXPECT_EQ(failure.detail(), c.detail);
      EXPECT_EQ(std::string(failure.what()), file.string() + " is not valid JSON: " + c.detail);
    }
  }
}

}  // namespace
}  // namespace vantrel
