/*
 * Turns each service's request body into a Prompt and builds its answer and error bodies, refusing
 * malformed input with the service's own status and wording. ReadPrompt chooses one of three
 * readers by wire format. Each reader walks the messages, joins the text with AddText, and passes
 * every image through CheckImage before keeping it. Field is where a missing key becomes a 400
 * Refusal that names the path, so each reader's messages keep its service's path style. ErrorBody
 * derives the error type from the status unless the Refusal names it.
 */
#include "tools/fake_ai/wire_format.h"

#include <atomic>
#include <ctime>

#include "support/base64.h"
#include "support/errors.h"

namespace vantrel::fake_ai {
namespace {

// Shared by every service and request thread; the atomic increment gives each answer a distinct
// number, starting at 1.
std::atomic<long> answer_counter{0};

// The fake judges image bytes itself rather than through the program's own
// media-type code, so that a fault there cannot hide from the tests.
std::optional<std::string> SniffMediaType(const std::string& bytes) {
  // compare on a shorter string compares only the bytes that exist, so data shorter than a
  // signature never matches.
  auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xff\xd8\xff")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // The size check keeps offset 8 valid and makes sure the whole four-byte tag is there before it
  // is compared.
  if (starts("RIFF") && bytes.size() >= 12 && bytes.compare(8, 4, "WEBP") == 0) return "image/webp";
  return std::nullopt;
}

// The order decides which message a test sees. The declared type is checked first, then the base64
// is decoded, then the bytes are sniffed. A JPEG sent as image/png passes the first two steps and
// is refused with "Image does not match the provided media type image/png".
void CheckImage(const PromptImage& image, const std::string& where) {
  static const std::vector<std::string> ALLOWED = {"image/jpeg", "image/png", "image/gif",
                                                   "image/webp"};
  if (std::find(ALLOWED.begin(), ALLOWED.end(), image.declared_type) == ALLOWED.end())
    throw Refusal(
        400, where + ": Input should be 'image/jpeg', 'image/png', 'image/gif' or 'image/webp'");
  std::string bytes;
  try {
    bytes = Base64Decode(image.base64);
  } catch (const Error&) {
    throw Refusal(400, where + ": The image data is not valid base64.");
  }
  std::optional<std::string> actual = SniffMediaType(bytes);
  if (!actual) throw Refusal(400, where + ": Could not process image");
  if (*actual != image.declared_type)
    throw Refusal(400,
                  where + ": Image does not match the provided media type " + image.declared_type);
}

// A non-object and an object without the key get the same refusal, e.g. "messages.0.content: Field
// required".
const ordered_json& Field(const ordered_json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name))
    throw Refusal(400, where + "." + name + ": Field required");
  return object[name];
}

// Joins pieces with one line break and puts none before the first: "Be brief" then "Hi" gives "Be
// brief\nHi". An empty first piece leaves the text empty, so the next piece gets no break either.
void AddText(Prompt& prompt, const std::string& text) {
  if (!prompt.text.empty()) prompt.text += "\n";
  prompt.text += text;
}

// max_tokens is checked first, so a body without it gets that message even if its messages are
// also malformed.
Prompt ReadAnthropic(const ordered_json& body) {
  if (!body.is_object() || !body.contains("max_tokens"))
    throw Refusal(400, "max_tokens: Field required");
  Prompt prompt;
  // Only a string system prompt is read; any other form is ignored.
  if (body.contains("system") && body["system"].is_string()) AddText(prompt, body["system"]);
  const ordered_json& messages = Field(body, "messages", "body");
  if (!messages.is_array() || messages.empty())
    throw Refusal(400, "messages: at least one message is required");
  for (size_t m = 0; m < messages.size(); ++m) {
    std::string where = "messages." + std::to_string(m);
    const ordered_json& content = Field(messages[m], "content", where);
    // String content counts as one text part. Otherwise content is walked as parts, and parts
    // other than text or image are skipped.
    if (content.is_string()) {
      AddText(prompt, content);
      continue;
    }
    for (size_t c = 0; c < content.size(); ++c) {
      std::string part_where = where + ".content." + std::to_string(c);
      const ordered_json& part = content[c];
      std::string type = Field(part, "type", part_where);
      if (type == "text") {
        AddText(prompt, Field(part, "text", part_where));
      } else if (type == "image") {
        const ordered_json& source = Field(part, "source", part_where + ".image");
        PromptImage image{Field(source, "media_type", part_where + ".image.source"),
                          Field(source, "data", part_where + ".image.source")};
        CheckImage(image, part_where + ".image.source.base64");
        prompt.images.push_back(image);
      }
    }
  }
  return prompt;
}

Prompt ReadOpenAi(const ordered_json& body) {
  Prompt prompt;
  // Only OpenAI-format bodies must name the model; its value is not used here.
  Field(body, "model", "body");
  const ordered_json& messages = Field(body, "messages", "body");
  if (!messages.is_array() || messages.empty())
    throw Refusal(400, "'messages' must contain at least one message");
  for (size_t m = 0; m < messages.size(); ++m) {
    std::string where = "messages[" + std::to_string(m) + "]";
    const ordered_json& content = Field(messages[m], "content", where);
    if (content.is_string()) {
      AddText(prompt, content);
      continue;
    }
    for (size_t c = 0; c < content.size(); ++c) {
      std::string part_where = where + ".content[" + std::to_string(c) + "]";
      const ordered_json& part = content[c];
      std::string type = Field(part, "type", part_where);
      if (type == "text") {
        AddText(prompt, Field(part, "text", part_where));
      } else if (type == "image_url") {
        std::string url =
            Field(Field(part, "image_url", part_where), "url", part_where + ".image_url");
        const std::string marker = ";base64,";
        size_t comma = url.find(marker);
        // Only data URLs pass. Because "data:" holds no semicolon, the marker is found at index 5
        // or later, so the type substring below never has a negative length.
        if (url.rfind("data:", 0) != 0 || comma == std::string::npos)
          throw Refusal(400, part_where + ": Invalid image URL: expected a base64 data URL");
        // For "data:image/png;base64,XYZ" the marker is at 14, so the declared type is the 9
        // characters from index 5, "image/png", and the base64 is "XYZ".
        PromptImage image{url.substr(5, comma - 5), url.substr(comma + marker.size())};
        CheckImage(image, part_where + ".image_url");
        prompt.images.push_back(image);
      }
    }
  }
  return prompt;
}

Prompt ReadGemini(const ordered_json& body) {
  Prompt prompt;
  const ordered_json& contents = Field(body, "contents", "body");
  if (!contents.is_array() || contents.empty())
    throw Refusal(400, "* GenerateContentRequest.contents: contents is not specified");
  for (size_t m = 0; m < contents.size(); ++m) {
    std::string where = "contents[" + std::to_string(m) + "]";
    const ordered_json& parts = Field(contents[m], "parts", where);
    for (size_t p = 0; p < parts.size(); ++p) {
      const ordered_json& part = parts[p];
      std::string part_where = where + ".parts[" + std::to_string(p) + "]";
      // A part with text is read as text even if it also carries image data.
      if (part.contains("text")) {
        AddText(prompt, part["text"]);
      } else if (part.contains("inline_data") || part.contains("inlineData")) {
        const ordered_json& data =
            part.contains("inline_data") ? part["inline_data"] : part["inlineData"];
        // mime_type wins over mimeType. With neither, the declared type is empty and CheckImage
        // refuses it as not one of the accepted types.
        std::string type = data.value("mime_type", data.value("mimeType", std::string()));
        PromptImage image{type, Field(data, "data", part_where + ".inline_data")};
        CheckImage(image, part_where + ".inline_data");
        prompt.images.push_back(image);
      }
    }
  }
  return prompt;
}

}  // namespace

std::string ServiceName(Service service) {
  switch (service) {
    case Service::kAnthropic:
      return "anthropic";
    case Service::kOpenAI:
      return "openai";
    case Service::kAzure:
      return "azure";
    case Service::kGemini:
      return "gemini";
    case Service::kVertex:
      return "vertex";
  }
  return "unknown";
}

// Azure reuses the OpenAI reader and Vertex the Gemini one, so their refusals carry the same paths
// and messages.
Prompt ReadPrompt(Service service, const ordered_json& body) {
  switch (service) {
    case Service::kAnthropic:
      return ReadAnthropic(body);
    case Service::kOpenAI:
    case Service::kAzure:
      return ReadOpenAi(body);
    case Service::kGemini:
    case Service::kVertex:
      return ReadGemini(body);
  }
  return {};
}

std::string AnswerBody(Service service, const std::string& model,
                       const std::optional<std::string>& text, const std::optional<Usage>& usage,
                       bool cut_short) {
  // The number is drawn before the service is known, so all services share one sequence. A Gemini
  // answer still uses up a number even though its body has no id.
  long number = ++answer_counter;
  ordered_json body;
  if (service == Service::kAnthropic) {
    body = {{"id", "msg_fake_" + std::to_string(number)},
            {"type", "message"},
            {"role", "assistant"},
            {"model", model},
            {"content", text ? ordered_json::array({{{"type", "text"}, {"text", *text}}})
                             : ordered_json::array()},
            {"stop_reason", cut_short ? "max_tokens" : "end_turn"},
            {"stop_sequence", nullptr}};
    // Without usage the field is left out entirely rather than sent as zeros.
    if (usage)
      body["usage"] = {{"input_tokens", usage->input_tokens},
                       {"output_tokens", usage->output_tokens}};
  } else if (service == Service::kOpenAI || service == Service::kAzure) {
    body = {{"id", "chatcmpl-fake-" + std::to_string(number)},
            {"object", "chat.completion"},
            {"created", static_cast<long>(std::time(nullptr))},
            {"model", model},
            {"choices", ordered_json::array(
                            {{{"index", 0},
                              {"message",
                               {{"role", "assistant"},
                                {"content", text ? ordered_json(*text) : ordered_json(nullptr)}}},
                              {"finish_reason", cut_short ? "length" : "stop"}}})}};
    // total_tokens is the sum: 12 input and 5 output tokens give 17.
    if (usage)
      body["usage"] = {{"prompt_tokens", usage->input_tokens},
                       {"completion_tokens", usage->output_tokens},
                       {"total_tokens", usage->input_tokens + usage->output_tokens}};
  } else {
    ordered_json candidate = {
        {"content",
         {{"role", "model"}, {"parts", ordered_json::array({{{"text", text.value_or("")}}})}}},
        {"finishReason", cut_short ? "MAX_TOKENS" : "STOP"},
        {"index", 0}};
    // Without text the candidate keeps only finishReason SAFETY and index, so cut_short has no
    // effect on it.
    if (!text) candidate = {{"finishReason", "SAFETY"}, {"index", 0}};
    body = {{"candidates", ordered_json::array({candidate})}, {"modelVersion", model}};
    if (usage)
      body["usageMetadata"] = {{"promptTokenCount", usage->input_tokens},
                               {"candidatesTokenCount", usage->output_tokens},
                               {"totalTokenCount", usage->input_tokens + usage->output_tokens}};
  }
  return body.dump();
}

std::string ErrorBody(Service service, int status, const std::string& message) {
  // Wrapping the status in a Refusal with no code, param or type lets both overloads share one
  // mapping, with everything derived from the status.
  return ErrorBody(service, Refusal(status, message));
}

std::string ErrorBody(Service service, const Refusal& refusal) {
  const int status = refusal.status;
  const std::string message = refusal.what();
  if (service == Service::kAnthropic) {
    // An explicit type wins. Otherwise 529 and 503 give overloaded_error, other 5xx give
    // api_error, and any remaining status, such as 400 or 422, gives invalid_request_error.
    std::string type = !refusal.type.empty()            ? refusal.type
                       : status == 401                  ? "authentication_error"
                       : status == 403                  ? "permission_error"
                       : status == 404                  ? "not_found_error"
                       : status == 413                  ? "request_too_large"
                       : status == 429                  ? "rate_limit_error"
                       : status == 529 || status == 503 ? "overloaded_error"
                       : status >= 500                  ? "api_error"
                                                        : "invalid_request_error";
    return ordered_json{{"type", "error"}, {"error", {{"type", type}, {"message", message}}}}
        .dump();
  }
  if (service == Service::kOpenAI || service == Service::kAzure) {
    // The Refusal's type is not consulted here. Status 429 gives type "requests" and, when no code
    // is given, code "rate_limit_exceeded".
    std::string type = status == 429   ? "requests"
                       : status >= 500 ? "server_error"
                                       : "invalid_request_error";
    ordered_json code = !refusal.code.empty() ? ordered_json(refusal.code)
                        : status == 429       ? ordered_json("rate_limit_exceeded")
                        : status == 401       ? ordered_json("invalid_api_key")
                                              : ordered_json(nullptr);
    // An empty param is sent as JSON null, not as an empty string.
    ordered_json param =
        refusal.param.empty() ? ordered_json(nullptr) : ordered_json(refusal.param);
    return ordered_json{
        {"error", {{"message", message}, {"type", type}, {"param", param}, {"code", code}}}}
        .dump();
  }
  // Gemini and Vertex both reach this branch. The status name comes from the HTTP status, so 502
  // gives INTERNAL and an unlisted 4xx such as 413 gives FAILED_PRECONDITION.
  std::string state = status == 400   ? "INVALID_ARGUMENT"
                      : status == 401 ? "UNAUTHENTICATED"
                      : status == 403 ? "PERMISSION_DENIED"
                      : status == 404 ? "NOT_FOUND"
                      : status == 429 ? "RESOURCE_EXHAUSTED"
                      : status == 503 ? "UNAVAILABLE"
                      : status == 504 ? "DEADLINE_EXCEEDED"
                      : status >= 500 ? "INTERNAL"
                                      : "FAILED_PRECONDITION";
  return ordered_json{{"error", {{"code", status}, {"message", message}, {"status", state}}}}
      .dump();
}

}  // namespace vantrel::fake_ai
