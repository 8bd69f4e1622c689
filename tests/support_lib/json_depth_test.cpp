// The depth bound of the JSON the program reads: refused beyond it, with the
// source named, wherever the value comes from.
#include "support/json_depth.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/json_write.h"
#include "tests/support/test_files.h"

namespace vantrel {
namespace {

std::string Nested(int levels, const std::string& inner = "1") {
  return std::string(levels, '[') + inner + std::string(levels, ']');
}

std::string NestedObjects(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "{\"a\": ";
  return text + "1" + std::string(levels, '}');
}

TEST(JsonDepthTest, RefusesOnlyWhatNestsBeyondTheBound) {
  struct Case {
    std::string text;
    bool refused;
  };
  const Case cases[] = {
      {Nested(MAX_JSON_DEPTH), false},
      {NestedObjects(MAX_JSON_DEPTH), false},
      {Nested(MAX_JSON_DEPTH + 1), true},
      {NestedObjects(MAX_JSON_DEPTH + 1), true},
      {Nested(100'000), true},
      // brackets inside a text are no nesting
      {"[\"" + std::string(100'000, '[') + "\"]", false},
      // a deep value cut short is refused before the parser finds the cut
      {std::string(100'000, '['), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    if (c.refused) {
      EXPECT_THROW(ParseJson(c.text, "the answer"), JsonDepthError);
    } else {
      EXPECT_NO_THROW(ParseJson(c.text, "the answer"));
    }
  }
}

TEST(JsonDepthTest, TheMessageNamesTheSourceAndTheBound) {
  try {
    ParseJson(Nested(MAX_JSON_DEPTH + 1), "OpenAI's answer");
    FAIL() << "no error";
  } catch (const JsonDepthError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "OpenAI's answer holds JSON nested deeper than 512 levels; it is refused.");
  }
}

TEST(JsonDepthTest, AReaderThatToleratesBadJsonStillRefusesDeepJson) {
  EXPECT_TRUE(ParseJson("{\"a\": ", "a reply", false).is_discarded());
  EXPECT_THROW(ParseJson(Nested(MAX_JSON_DEPTH + 1), "a reply", false), JsonDepthError);
  std::istringstream stream(Nested(MAX_JSON_DEPTH + 1));
  EXPECT_THROW(ParseJson<json>(stream, "a stream", false), JsonDepthError);
}

TEST(JsonDepthTest, AFileNestedOneHundredThousandLevelsIsRefusedByItsName) {
  const testing::TempDir dir;
  const auto path = dir.path() / "replays.json";
  testing::WriteFile(path, "{\"t\": " + Nested(100'000) + "}");
  try {
    ReadJsonFile(path);
    FAIL() << "no error";
  } catch (const JsonDepthError& failure) {
    EXPECT_NE(std::string(failure.what()).find(path.string()), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace vantrel
