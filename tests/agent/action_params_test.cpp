// Validation and prompt formats of the action parameter models.
#include "agent/action_params.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

using Model = std::function<const ParamModel&()>;

struct ValidationCase {
  const char* label;
  Model model;
  const char* params;
  std::optional<const char*> validated;  // none: refused
};

TEST(ActionParamsTest, ValidationFollowsTheDeclaredTypes) {
  const ValidationCase cases[] = {
      {"integer", ActionInput_ClickElement, R"({"index": 7})", R"({"index": 7})"},
      {"integer as text", ActionInput_ClickElement, R"({"index": "7"})", R"({"index": 7})"},
      {"integer as padded text", ActionInput_ClickElement, R"({"index": " 12 "})",
       R"({"index": 12})"},
      {"integer without fraction", ActionInput_ClickElement, R"({"index": 7.0})",
       R"({"index": 7})"},
      {"fraction", ActionInput_ClickElement, R"({"index": 7.5})", std::nullopt},
      {"fraction as text", ActionInput_ClickElement, R"({"index": "7.5"})", std::nullopt},
      {"word for an integer", ActionInput_ClickElement, R"({"index": "seven"})", std::nullopt},
      {"boolean for an integer", ActionInput_ClickElement, R"({"index": true})", std::nullopt},
      {"integer out of range", ActionInput_ClickElement, R"({"index": 1e300})", std::nullopt},
      {"null for an integer", ActionInput_ClickElement, R"({"index": null})", std::nullopt},
      {"missing integer", ActionInput_ClickElement, R"({})", std::nullopt},
      {"undeclared keys dropped", ActionInput_ClickElement, R"({"index": 3, "reason": "x"})",
       R"({"index": 3})"},
      {"params not an object", ActionInput_ClickElement, R"([3])", std::nullopt},
      {"both fields", ActionInput_InputText, R"({"text": "hi", "index": "4"})",
       R"({"index": 4, "text": "hi"})"},
      {"number for a text", ActionInput_InputText, R"({"index": 4, "text": 5})", std::nullopt},
      {"missing text", ActionInput_InputText, R"({"index": 4})", std::nullopt},
      {"default text", ActionInput_Fail, R"({})", R"({"text": ""})"},
      {"given text", ActionInput_Fail, R"({"text": "Ünïcode"})", R"({"text": "Ünïcode"})"},
      {"list for a text", ActionInput_Fail, R"({"text": ["a"]})", std::nullopt},
      {"url", ActionInput_GoToUrl, R"({"url": "http://localhost/"})",
       R"({"url": "http://localhost/"})"},
      {"missing url", ActionInput_GoToUrl, R"({"address": "http://localhost/"})", std::nullopt},
      {"keys", ActionInput_SendKeys, R"({"keys": "Enter"})", R"({"keys": "Enter"})"},
      {"statement", ActionInput_Verify, R"({"text": "A title shows"})",
       R"({"text": "A title shows"})"},
      {"number", ActionInput_Wait, R"({"wait_time_secs": 2})", R"({"wait_time_secs": 2.0})"},
      {"number as text", ActionInput_Wait, R"({"wait_time_secs": "1.5"})",
       R"({"wait_time_secs": 1.5})"},
      {"not a number", ActionInput_Wait, R"({"wait_time_secs": "soon"})", std::nullopt},
      {"infinity as text", ActionInput_Wait, R"({"wait_time_secs": "inf"})", std::nullopt},
      {"default amount", ActionInput_Scroll, R"({})", R"({"amount": null})"},
      {"null amount", ActionInput_Scroll, R"({"amount": null})", R"({"amount": null})"},
      {"amount as text", ActionInput_Scroll, R"({"amount": "300"})", R"({"amount": 300})"},
      {"negative amount", ActionInput_Scroll, R"({"amount": -40})", R"({"amount": -40})"},
      {"fractional amount", ActionInput_Scroll, R"({"amount": 2.5})", std::nullopt},
      {"no params, extra keys", ActionInput_NoParams, R"({"index": 3, "x": [1]})", R"({})"},
      {"no params, a list", ActionInput_NoParams, R"([1, 2])", R"({})"},
      {"no params, null", ActionInput_NoParams, R"(null)", R"({})"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.label);
    const ordered_json params = ordered_json::parse(test.params);
    if (test.validated) {
      EXPECT_EQ(ToPromptJson(test.model().validate(params)), *test.validated);
    } else {
      EXPECT_THROW(test.model().validate(params), Error);
    }
  }
}

TEST(ActionParamsTest, ErrorsNameTheModelAndTheField) {
  try {
    ActionInput_ClickElement().validate({{"index", 7.5}});
    FAIL() << "7.5 was accepted as an integer";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "ActionInput_ClickElement: index must be an integer, got 7.5");
  }
  try {
    ActionInput_InputText().validate({{"index", 1}});
    FAIL() << "a missing text was accepted";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "ActionInput_InputText: text is required");
  }
}

TEST(ActionParamsTest, PromptFormatsAreSortedOneLineSchemas) {
  const std::pair<Model, const char*> cases[] = {
      {ActionInput_Fail, R"({"text": {"default": "", "type": "string"}})"},
      {ActionInput_NoParams, R"({})"},
      {ActionInput_Verify, R"({"text": {"type": "string"}})"},
      {ActionInput_Wait, R"({"wait_time_secs": {"type": "number"}})"},
      {ActionInput_GoToUrl, R"({"url": {"type": "string"}})"},
      {ActionInput_Scroll,
       R"({"amount": {"anyOf": [{"type": "integer"}, {"type": "null"}], "default": null}})"},
      {ActionInput_ClickElement, R"({"index": {"type": "integer"}})"},
      {ActionInput_InputText, R"({"index": {"type": "integer"}, "text": {"type": "string"}})"},
      {ActionInput_SendKeys, R"({"keys": {"type": "string"}})"},
  };
  for (const auto& [model, format] : cases) {
    // Stored sorted: the text is the same whether or not the writer sorts.
    EXPECT_EQ(ToPromptJson(model().prompt_format), format);
    EXPECT_EQ(ToPromptJson(model().prompt_format, true), format);
  }
}

}  // namespace
}  // namespace vantrel
