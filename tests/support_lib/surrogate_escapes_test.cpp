#include "support/surrogate_escapes.h"

#include <gtest/gtest.h>

#include "support/json.h"

namespace vantrel {
namespace {

TEST(SurrogateEscapesTest, ReplacesOnlyUnpairedSurrogatesAndTheResultParses) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"(["Price \ud83d cut"])", R"(["Price \ufffd cut"])"},        // high alone
      {R"(["\ude00 at the start"])", R"(["\ufffd at the start"])"},  // low alone
      {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},                // a pair stays
      {R"(["\uD83D\uDE00 \uD83D"])", R"(["\uD83D\uDE00 \ufffd"])"},  // upper case
      {R"(["\ud83d\ud83d\ude00"])", R"(["\ufffd\ud83d\ude00"])"},    // high, then a pair
      {R"(["at the end \ud83d"])", R"(["at the end \ufffd"])"},
      {R"(["\\ud83d is text"])", R"(["\\ud83d is text"])"},  // an escaped backslash
      {R"(["\\\ud83d"])", R"(["\\\ufffd"])"},                // a backslash, then the escape
      {R"({"\ud83d": "key"})", R"({"\ufffd": "key"})"},
      {R"(["plain \u00e9 text"])", R"(["plain \u00e9 text"])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string replaced = ReplaceLoneSurrogateEscapes(c.text);
    EXPECT_EQ(replaced, c.expected);
    EXPECT_FALSE(json::parse(replaced, nullptr, false).is_discarded());
  }
  EXPECT_EQ(json::parse(ReplaceLoneSurrogateEscapes(R"(["a\ud83db"])"))[0],
            "a\xEF\xBF\xBD"
            "b");
}

}  // namespace
}  // namespace vantrel
