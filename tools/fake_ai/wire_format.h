// The four services' wire formats as the fake AI service reads and writes
// them: the prompt text and images of a request, the answer body with usage
// counts, and each service's error body.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/fake_ai/scenario.h"

namespace vantrel::fake_ai {

enum class Service { ANTHROPIC, OPENAI, AZURE, GEMINI, VERTEX };
std::string ServiceName(Service service);

// A request the service would refuse: status and message for ErrorBody.
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& message) : std::runtime_error(message), status(status) {}
  int status;
};

struct PromptImage {
  std::string declared_type;  // the media type the request claims
  std::string base64;
};

struct Prompt {
  std::string text;  // every text part, joined with line breaks
  std::vector<PromptImage> images;
};

// Raises Refusal for a body the service would not accept (no messages,
// malformed parts, Anthropic without max_tokens, a media type that does not
// match the image bytes).
Prompt ReadPrompt(Service service, const ordered_json& body);

// Without text: Anthropic `content: []`, OpenAI `content: null`, a Gemini
// candidate without content (as a safety block gives).
std::string AnswerBody(Service service, const std::string& model,
                       const std::optional<std::string>& text, const std::optional<Usage>& usage);
std::string ErrorBody(Service service, int status, const std::string& message);

}  // namespace vantrel::fake_ai
