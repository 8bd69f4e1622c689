// What a caller asks the AI: the prompt text and the pictures that go with
// it (base64 screenshots, in order).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct AiPrompt {
  std::optional<std::string> text;
  std::vector<std::string> pictures;
};

}  // namespace vantrel
