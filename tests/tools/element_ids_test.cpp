// Element placeholders of the fake AI service's answers, filled from the
// element renderings of the prompt they answer.
#include "tools/fake_ai/element_ids.h"

#include <gtest/gtest.h>

namespace vantrel::fake_ai {
namespace {

const std::string PROMPT =
    "### CURRENT PAGE DATA\n"
    "**Interactive Elements**\n"
    "[3]<a href=\"/\">Home</a>\n"
    "[12]<button type=\"submit\">Sign\nin</button>\n"
    "[14]<button>Sign in</button>\n"
    "[20]<input name=\"email\" placeholder=\"Email\"></input>\n"
    "\n**Text and Structural Elements**\n"
    "[]<text>Sign in to continue</text>\n"
    "[]<iframe title=\"Sign in frame\"></iframe>\n";

TEST(ElementIds, FirstRenderingContainingTheText) {
  struct Case {
    std::string text;
    std::optional<long> id;
  };
  for (const Case& c :
       {Case{"Sign in", 14},  // "Sign\nin" is not "Sign in"; text lines have no id
        Case{"Home", 3}, Case{"type=\"submit\"", 12},  // attributes are part of the rendering
        Case{"placeholder=\"Email\"", 20}, Case{"continue", std::nullopt},
        Case{"Checkout", std::nullopt}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindElementId(PROMPT, c.text), c.id);
  }
}

TEST(ElementIds, PlaceholdersInAnswers) {
  nlohmann::ordered_json answer = {{"action_name", "click_element"},
                                   {"params", {{"index", "{{element:Sign in}}"}}},
                                   {"reason", "click {{element:Home}} then {{element:Sign in}}"}};
  nlohmann::ordered_json filled = FillElementIds(answer, PROMPT);
  EXPECT_EQ(filled.dump(),
            R"({"action_name":"click_element","params":{"index":14},"reason":"click 3 then 14"})");
  EXPECT_EQ(FillElementIds(std::string(R"({"index": {{element:Email}}})"), PROMPT),
            R"({"index": 20})");
  EXPECT_THROW(FillElementIds(std::string("{{element:Checkout}}"), PROMPT), UnknownElement);
}

}  // namespace
}  // namespace vantrel::fake_ai
