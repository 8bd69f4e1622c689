// Escaping text for XML: markup, characters XML 1.0 forbids, broken UTF-8.
#include "export/xml_text.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

TEST(XmlTextTest, EscapesMarkupAndDropsWhatXmlCannotHold) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"a<b>&\"c\"'d'", "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {std::string("nul\0bell\x07"
                   "esc\x1b",
                   13),
       "nulbellesc"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"cut \xc3", "cut \xef\xbf\xbd"},                            // a sequence cut short
      {"lone \x80 byte", "lone \xef\xbf\xbd byte"},                // a continuation byte alone
      {"overlong \xc0\xaf", "overlong \xef\xbf\xbd\xef\xbf\xbd"},  // '/' written in two bytes
      {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"nonchar \xef\xbf\xbf", "nonchar \xef\xbf\xbd"},  // U+FFFF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XmlEscaped(c.text), c.escaped) << c.text;
  }
}

}  // namespace
}  // namespace vantrel::testing
