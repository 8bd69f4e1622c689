// The fast reader of JSON.stringify output gives what nlohmann's own parser
// gives, in the text's key order, and refuses what it refuses.
#include "support/stringified_json.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(StringifiedJsonTest, ReadsEveryKindOfValueInTheTextsKeyOrder) {
  const char* const texts[] = {
      "null",
      "true",
      "-12",
      "18446744073709551615",
      "1.5e3",
      R"("a \"quoted\" \u00e9 \ud83d\ude00 text")",
      "[]",
      "{}",
      R"([1, [2, [3, {}]], {"a": []}])",
      R"({"z": 1, "a": {"y": [true, null], "b": "x"}, "10": 2, "2": 3})",
      R"({"rootId": 0, "map": {"0": {"tagName": "html", "children": [1]}, "1": {"tagName": "body"}}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const ordered_json read = ParseStringifiedJson(text);
    EXPECT_EQ(read, ordered_json::parse(text));
    EXPECT_EQ(read.dump(), ordered_json::parse(text).dump());
  }
}

TEST(StringifiedJsonTest, ALargeMapKeepsItsOrderAndEveryEntry) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) {
    if (i) text += ",";
    text += "\"" + std::to_string(19999 - i) + "\":{\"i\":" + std::to_string(i) + "}";
  }
  text += "}";
  const ordered_json read = ParseStringifiedJson(text);
  ASSERT_EQ(read.size(), 20000u);
  EXPECT_EQ(read.begin().key(), "19999");
  EXPECT_EQ(read.at("0").at("i"), 19999);
  EXPECT_EQ(read.dump(), text);
}

TEST(StringifiedJsonTest, TextThatIsNotJsonIsRefused) {
  for (const char* text : {"", "{", "[1,]", R"({"a" 1})", "tru", R"("\ud800")", "1 2"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseStringifiedJson(text), nlohmann::json::parse_error);
  }
}

}  // namespace
}  // namespace vantrel
