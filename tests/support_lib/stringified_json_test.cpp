// The fast reader of JSON.stringify output gives what nlohmann's own parser
// gives, as json and as ordered_json in the text's key order, and refuses
// what it refuses.
#include "support/stringified_json.h"

#include <gtest/gtest.h>

#include "support/errors.h"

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
      R"("\b\f\n\r\t\/\\ \u0000 end")",
      "-0.25",
      "123456789012345678901234567890",
      "[]",
      "{}",
      R"([1, [2, [3, {}]], {"a": []}])",
      R"({"z": 1, "a": {"y": [true, null], "b": "x"}, "10": 2, "2": 3})",
      R"({"rootId": 0, "map": {"0": {"tagName": "html", "children": [1]}, "1": {"tagName": "body"}}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const ordered_json read = ParseStringifiedJson<ordered_json>(text);
    EXPECT_EQ(read, ordered_json::parse(text));
    EXPECT_EQ(read.dump(), ordered_json::parse(text).dump());
    EXPECT_EQ(ParseStringifiedJson<json>(text).dump(), json::parse(text).dump());
  }
}

TEST(StringifiedJsonTest, ALargeMapKeepsItsOrderAndEveryEntry) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) {
    if (i) text += ",";
    text += "\"" + std::to_string(19999 - i) + "\":{\"i\":" + std::to_string(i) + "}";
  }
  text += "}";
  const ordered_json read = ParseStringifiedJson<ordered_json>(text);
  ASSERT_EQ(read.size(), 20000u);
  EXPECT_EQ(read.begin().key(), "19999");
  EXPECT_EQ(read.at("0").at("i"), 19999);
  EXPECT_EQ(read.dump(), text);
}

TEST(StringifiedJsonTest, TextThatIsNotJsonIsRefused) {
  for (const char* text : {"", "{", "[1,]", R"({"a" 1})", "tru", R"("\ud800")", R"("\udc00x")",
                           "\"a\tb\"", "1 2", "-", R"({"a":1,})", R"("\x")"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseStringifiedJson<ordered_json>(text), Error);
    EXPECT_FALSE(json::accept(text));
  }
  std::string deep(STRINGIFIED_JSON_MAX_DEPTH + 1, '[');
  deep += std::string(STRINGIFIED_JSON_MAX_DEPTH + 1, ']');
  EXPECT_THROW(ParseStringifiedJson<json>(deep), Error);
}

}  // namespace
}  // namespace vantrel
