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

enum class Service { kAnthropic, kOpenAI, kAzure, kGemini, kVertex };
std::string ServiceName(Service service);

// A request the service would refuse: status and message for ErrorBody.
// type, code and param, when given, replace what ErrorBody derives from the
// status (Anthropic error.type; OpenAI error.code and error.param).
class Refusal : public std::runtime_error {
 public:
  Refusal(int status, const std::string& message, std::string code = "", std::string param = "",
          std::string type = "")
      : std::runtime_error(message),
        status(status),
        code(std::move(code)),
        param(std::move(param)),
        type(std::move(type)) {}
  int status;
  std::string code;
  std::string param;
  std::string type;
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
// cut_short: the answer stopped at the output limit (Anthropic stop_reason
// "max_tokens", OpenAI finish_reason "length", Gemini finishReason "MAX_TOKENS").
std::string AnswerBody(Service service, const std::string& model,
                       const std::optional<std::string>& text, const std::optional<Usage>& usage,
                       bool cut_short = false);
std::string ErrorBody(Service service, int status, const std::string& message);
std::string ErrorBody(Service service, const Refusal& refusal);

}  // namespace vantrel::fake_ai
