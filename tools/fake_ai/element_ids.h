// Fills element placeholders of canned answers from the prompt they answer:
// "{{element:Sign in}}" names the first interactive element rendering of the
// prompt, `[12]<button type="submit">Sign in</button>`, that contains
// "Sign in", and stands for its id. Scenarios so never hard-code ids.
// "{{word-after:go_to_url: }}" stands for the prompt's word after that text
// (up to a blank, a quote or a '<'), such as an address the test names.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::fake_ai {

// A placeholder whose text no element of the prompt contains.
class UnknownElement : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The id of the first element rendering ("[<id>]<tag ...>...</tag>") containing `text`.
std::optional<long> FindElementId(std::string_view prompt, std::string_view text);

// Each "{{element:X}}" replaced by the id's digits, each "{{word-after:X}}" by the word.
std::string FillElementIds(std::string text, std::string_view prompt);
// In a JSON value: a text that is only a placeholder becomes the number,
// placeholders inside longer texts become digits.
nlohmann::ordered_json FillElementIds(nlohmann::ordered_json value, std::string_view prompt);

}  // namespace vantrel::fake_ai
