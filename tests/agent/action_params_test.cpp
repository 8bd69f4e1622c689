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
      {"integer", ClickElementParams, R"({"index": 7})", R"({"index": 7})"},
      {"integer as text", ClickElementParams, R"({"index": "7"})", R"({"index": 7})"},
      {"integer as padded text", ClickElementParams, R"({"index": " 12 "})", R"({"index": 12})"},
      {"integer without fraction", ClickElementParams, R"({"index": 7.0})", R"({"index": 7})"},
      {"fraction", ClickElementParams, R"({"index": 7.5})", std::nullopt},
      {"fraction as text", ClickElementParams, R"({"index": "7.5"})", std::nullopt},
      {"word for an integer", ClickElementParams, R"({"index": "seven"})", std::nullopt},
      {"boolean for an integer", ClickElementParams, R"({"index": true})", std::nullopt},
      {"integer out of range", ClickElementParams, R"({"index": 1e300})", std::nullopt},
      {"null for an integer", ClickElementParams, R"({"index": null})", std::nullopt},
      {"missing integer", ClickElementParams, R"({})", std::nullopt},
      {"undeclared keys dropped", ClickElementParams, R"({"index": 3, "reason": "x"})",
       R"({"index": 3})"},
      {"params not an object", ClickElementParams, R"([3])", std::nullopt},
      {"both fields", InputTextParams, R"({"text": "hi", "index": "4"})",
       R"({"index": 4, "text": "hi"})"},
      {"number for a text", InputTextParams, R"({"index": 4, "text": 5})", std::nullopt},
      {"missing text", InputTextParams, R"({"index": 4})", std::nullopt},
      {"default text", FailParams, R"({})", R"({"text": ""})"},
      {"given text", FailParams, R"({"text": "Ünïcode"})", R"({"text": "Ünïcode"})"},
      {"list for a text", FailParams, R"({"text": ["a"]})", std::nullopt},
      {"url", GoToUrlParams, R"({"url": "http://localhost/"})", R"({"url": "http://localhost/"})"},
      {"missing url", GoToUrlParams, R"({"address": "http://localhost/"})", std::nullopt},
      {"keys", SendKeysParams, R"({"keys": "Enter"})", R"({"keys": "Enter"})"},
      {"statement", VerifyParams, R"({"text": "A title shows"})", R"({"text": "A title shows"})"},
      {"number", WaitParams, R"({"wait_time_secs": 2})", R"({"wait_time_secs": 2.0})"},
      {"number as text", WaitParams, R"({"wait_time_secs": "1.5"})", R"({"wait_time_secs": 1.5})"},
      {"not a number", WaitParams, R"({"wait_time_secs": "soon"})", std::nullopt},
      {"infinity as text", WaitParams, R"({"wait_time_secs": "inf"})", std::nullopt},
      {"default amount", ScrollParams, R"({})", R"({"amount": null})"},
      {"null amount", ScrollParams, R"({"amount": null})", R"({"amount": null})"},
      {"amount as text", ScrollParams, R"({"amount": "300"})", R"({"amount": 300})"},
      {"negative amount", ScrollParams, R"({"amount": -40})", R"({"amount": -40})"},
      {"fractional amount", ScrollParams, R"({"amount": 2.5})", std::nullopt},
      {"no params, extra keys", NoParams, R"({"index": 3, "x": [1]})", R"({})"},
      {"no params, a list", NoParams, R"([1, 2])", R"({})"},
      {"no params, null", NoParams, R"(null)", R"({})"},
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
    ClickElementParams().validate({{"index", 7.5}});
    FAIL() << "7.5 was accepted as an integer";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "ClickElementParams: index must be an integer, got 7.5");
  }
  try {
    InputTextParams().validate({{"index", 1}});
    FAIL() << "a missing text was accepted";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "InputTextParams: text is required");
  }
}

TEST(ActionParamsTest, PromptFormatsAreSortedOneLineSchemas) {
  const std::pair<Model, const char*> cases[] = {
      {FailParams, R"({"text": {"default": "", "type": "string"}})"},
      {NoParams, R"({})"},
      {VerifyParams, R"({"text": {"type": "string"}})"},
      {WaitParams, R"({"wait_time_secs": {"type": "number"}})"},
      {GoToUrlParams, R"({"url": {"type": "string"}})"},
      {ScrollParams,
       R"({"amount": {"anyOf": [{"type": "integer"}, {"type": "null"}], "default": null}})"},
      {ClickElementParams, R"({"index": {"type": "integer"}})"},
      {InputTextParams, R"({"index": {"type": "integer"}, "text": {"type": "string"}})"},
      {SendKeysParams, R"({"keys": {"type": "string"}})"},
  };
  for (const auto& [model, format] : cases) {
    // Stored sorted: the text is the same whether or not the writer sorts.
    EXPECT_EQ(ToPromptJson(model().prompt_format), format);
    EXPECT_EQ(ToPromptJson(model().prompt_format, true), format);
  }
}

}  // namespace
}  // namespace vantrel
