/*
 * Mimics each service's request limits and model lists for the fake server. ModelsOf chooses a
 * service's model list, taking the scenario's when it has one and the built-in table otherwise;
 * Azure has none. CheckRequest runs the per-service size, parameter and image checks first and the
 * model check last, throwing each failure as a Refusal with the status and message to send.
 * ModelListAnswer renders the chosen list in each service's own JSON shape, or returns its error
 * status or raw body.
 */
#include "tools/fake_ai/service_rules.h"

#include <ctime>
#include <regex>

#include "support/base64.h"
#include "support/errors.h"

namespace vantrel::fake_ai {
namespace {

ModelList Offering(std::vector<OfferedModel> models) {
  ModelList list;
  list.models = std::move(models);
  return list;
}

// What the services listed on 2026-12-16 (created: seconds since the epoch).
const ModelList& BuiltInList(const std::string& service) {
  // The function-local static is built once on first use and then only read by all threads; at()
  // throws for any name but the three keys, and callers pass only names from ListName.
  static const std::map<std::string, ModelList> lists = {
      {"anthropic", Offering({{"claude-opus-4-6", 1770249600, 128000},
                              {"claude-sonnet-4-6", 1771286400, 64000},
                              {"claude-haiku-4-5-20251001", 1760054400, 64000},
                              {"claude-haiku-4-5", 1760054400, 64000},
                              {"claude-opus-4-1-20250805", 1754352000, 32000}})},
      {"openai", Offering({{"gpt-5.2", 1765238400, 128000},
                           {"gpt-5", 1754524800, 128000},
                           {"gpt-5-mini", 1754524800, 128000},
                           {"gpt-4.1", 1744588800, 32768},
                           {"gpt-4o", 1715558400, 16384},
                           {"gpt-4o-mini", 1721347200, 16384},
                           {"o4-mini", 1744761600, 100000}})},
      {"gemini", Offering({{"gemini-3-flash", 0, 65536},
                           {"gemini-3.1-pro", 0, 65536},
                           {"gemini-2.5-flash-lite", 0, 65536}})},
  };
  return lists.at(service);
}

const char* ListName(Service service) {
  // Vertex shares the gemini list; Azure maps to no list, which skips the model check and answers
  // 404 on the list endpoint.
  switch (service) {
    case Service::kAnthropic:
      return "anthropic";
    case Service::kOpenAI:
      return "openai";
    case Service::kGemini:
    case Service::kVertex:
      return "gemini";
    case Service::kAzure:
      return nullptr;
  }
  return nullptr;
}

struct Size {
  int width = 0;
  int height = 0;
};

// The image's size from its header: PNG IHDR, JPEG SOFn, GIF screen.
Size SizeOf(const std::string& bytes) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  // Width and height are read as 32-bit big-endian values at offsets 16 and 20.
  if (bytes.size() >= 24 && bytes.compare(0, 4, "\x89PNG") == 0)
    return {(byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19),
            (byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23)};
  // The GIF size is two little-endian 16-bit values at offsets 6 and 8.
  if (bytes.size() >= 10 && bytes.compare(0, 3, "GIF") == 0)
    return {byte(6) | (byte(7) << 8), byte(8) | (byte(9) << 8)};
  // JPEG segments are walked from offset 2, each being 0xFF, a marker and a big-endian length that
  // counts itself, so the next segment starts 2 + length further on. A byte other than 0xFF where
  // a segment should begin gives 0x0.
  for (std::size_t at = 2; at + 9 < bytes.size();) {
    if (byte(at) != 0xFF) return {};
    const unsigned marker = byte(at + 1);
    const std::size_t length = (byte(at + 2) << 8) | byte(at + 3);
    // Frame markers store height before width, hence the swapped order; the three excluded markers
    // share the range without carrying a size.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return {(byte(at + 7) << 8) | byte(at + 8), (byte(at + 5) << 8) | byte(at + 6)};
    at += 2 + length;
  }
  // Unknown formats and truncated headers give 0x0, which passes any side limit.
  return {};
}

const OfferedModel* Find(const ModelList& list, const std::string& model) {
  for (const auto& offered : list.models)
    if (offered.id == model) return &offered;
  return nullptr;
}

void CheckModel(Service service, const std::string& model, const ModelList& list) {
  if (Find(list, model) != nullptr) return;
  // Anthropic and OpenAI get their own wording, and every other service takes the last one; Azure
  // never reaches this function because its list is null.
  switch (service) {
    case Service::kAnthropic:
      throw Refusal(404, "model: " + model);
    case Service::kOpenAI:
      throw Refusal(404,
                    "The model `" + model + "` does not exist or you do not have access to it.",
                    "model_not_found");
    default:
      throw Refusal(404, "models/" + model +
                             " is not found for API version v1, or is not supported for "
                             "generateContent. Call ListModels to see the list of available "
                             "models and their supported methods.");
  }
}

void CheckAnthropic(const std::string& model, const ordered_json& body, const Prompt& prompt,
                    std::size_t body_bytes, const ModelList& list) {
  // Both limits are byte counts, and an image is measured as its base64 text rather than its
  // decoded bytes.
  constexpr std::size_t MAX_REQUEST = 32u * 1024 * 1024;
  constexpr std::size_t MAX_IMAGE = 5u * 1024 * 1024;
  if (body_bytes > MAX_REQUEST)
    throw Refusal(413, "Request exceeds the maximum allowed number of bytes.");
  const OfferedModel* offered = Find(list, model);
  // The limit applies only to a listed model that has one and to an integer max_tokens; for
  // example, 70000 on claude-sonnet-4-6 (limit 64000) is refused, while a string value is ignored.
  if (offered != nullptr && offered->max_output_tokens && body.contains("max_tokens") &&
      body["max_tokens"].is_number_integer() &&
      body["max_tokens"].get<long long>() > *offered->max_output_tokens)
    throw Refusal(400, "max_tokens: " + std::to_string(body["max_tokens"].get<long long>()) +
                           " > " + std::to_string(*offered->max_output_tokens) +
                           ", which is the maximum allowed number of output tokens for " + model);
  // More than 20 images lowers the side limit from 8000 to 2000 pixels for every image in the
  // request.
  const bool many = prompt.images.size() > 20;
  const int max_side = many ? 2000 : 8000;
  for (std::size_t i = 0; i < prompt.images.size(); ++i) {
    const std::string where =
        "messages.0.content." + std::to_string(i + 1) + ".image.source.base64";
    const std::size_t bytes = prompt.images[i].base64.size();
    if (bytes > MAX_IMAGE)
      throw Refusal(400, where + ": image exceeds 5 MB maximum: " + std::to_string(bytes) +
                             " bytes > " + std::to_string(MAX_IMAGE) + " bytes");
    const Size size = SizeOf(Base64Decode(prompt.images[i].base64));
    if (size.width > max_side || size.height > max_side)
      throw Refusal(400, where + ".data: At least one of the image dimensions exceed max allowed " +
                             std::string(many ? "size for many-image requests: " : "size: ") +
                             std::to_string(max_side) + " pixels");
  }
}

void CheckOpenAi(const std::string& model, const ordered_json& body, std::size_t body_bytes) {
  constexpr std::size_t MAX_REQUEST = 50u * 1024 * 1024;
  if (body_bytes > MAX_REQUEST)
    throw Refusal(413, "Request too large: the request body exceeds 50 MB.");
  // Names that begin with o and a digit, or with gpt-5, reject max_tokens and any temperature
  // other than 1; o4-mini and gpt-5-mini match, while gpt-4o does not.
  static const std::regex reasoning("^(o[0-9]|gpt-5)");
  if (!std::regex_search(model, reasoning)) return;
  if (body.contains("max_tokens"))
    throw Refusal(400,
                  "Unsupported parameter: 'max_tokens' is not supported with this model. Use "
                  "'max_completion_tokens' instead.",
                  "unsupported_parameter", "max_tokens");
  // A temperature of 1.0 also passes, because the JSON comparison treats it as equal to 1.
  if (body.contains("temperature") && body["temperature"] != 1)
    throw Refusal(400,
                  "Unsupported value: 'temperature' does not support " +
                      body["temperature"].dump() +
                      " with this model. Only the default (1) value is supported.",
                  "unsupported_value", "temperature");
}

void CheckGemini(const Prompt& prompt) {
  constexpr std::size_t MAX_INLINE = 20u * 1024 * 1024;
  std::size_t inline_bytes = 0;
  // The base64 text of all images is summed, so several small images can exceed the limit
  // together.
  for (const auto& image : prompt.images) inline_bytes += image.base64.size();
  if (inline_bytes > MAX_INLINE)
    throw Refusal(
        400, "Request payload size exceeds the limit: " + std::to_string(MAX_INLINE) + " bytes.");
}

std::string Rfc3339(long long seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  char text[32];
  // The time is formatted in UTC, and the 32-byte buffer holds the 20 characters plus the
  // terminator.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&time));
  return text;
}

}  // namespace

const ModelList* ModelsOf(Service service, const Scenario& scenario) {
  const char* name = ListName(service);
  if (name == nullptr) return nullptr;
  const auto found = scenario.models.find(name);
  // A scenario list, even an error or raw one, replaces the built-in list entirely for that
  // service.
  return found != scenario.models.end() ? &found->second : &BuiltInList(name);
}

void CheckRequest(Service service, const std::string& model, const ordered_json& body,
                  const Prompt& prompt, std::size_t body_bytes, const Scenario& scenario) {
  // list is null only for Azure, which skips both the swap below and the model check; the
  // anthropic case can dereference it because its list always exists.
  const ModelList* list = ModelsOf(service, scenario);
  // A list that answers an error still leaves the calls their models.
  if (list != nullptr && (list->status != 200 || list->raw_body))
    list = &BuiltInList(ListName(service));
  switch (service) {
    case Service::kAnthropic:
      CheckAnthropic(model, body, prompt, body_bytes, *list);
      break;
    case Service::kOpenAI:
    case Service::kAzure:
      CheckOpenAi(model, body, body_bytes);
      break;
    case Service::kGemini:
    case Service::kVertex:
      CheckGemini(prompt);
      break;
  }
  // The model check comes after the service limits, so an oversized body naming an unknown model
  // is refused with 413 rather than 404.
  if (list != nullptr) CheckModel(service, model, *list);
}

std::pair<int, std::string> ModelListAnswer(Service service, const Scenario& scenario) {
  const ModelList* list = ModelsOf(service, scenario);
  if (list == nullptr) return {404, ErrorBody(service, 404, "Resource not found")};
  // A refusing list answers its status here, while CheckRequest falls back to the built-in models
  // for calls.
  if (list->status != 200)
    return {list->status, ErrorBody(service, list->status, "Model list refused (fake_ai).")};
  if (list->raw_body) return {200, *list->raw_body};
  ordered_json data = ordered_json::array();
  for (const auto& model : list->models) {
    if (service == Service::kAnthropic) {
      data.push_back({{"type", "model"},
                      {"id", model.id},
                      {"display_name", model.id},
                      {"created_at", Rfc3339(model.created)}});
    } else if (service == Service::kOpenAI) {
      data.push_back({{"id", model.id},
                      {"object", "model"},
                      {"created", model.created},
                      {"owned_by", "system"}});
    } else {
      // Gemini and Vertex entries get the models/ prefix, and all of them report the same two
      // methods.
      data.push_back({{"name", "models/" + model.id},
                      {"displayName", model.id},
                      {"supportedGenerationMethods", {"generateContent", "countTokens"}}});
    }
  }
  ordered_json body;
  // For example, an empty gemini list gives {"models":[]}, and an empty anthropic list gives
  // {"data":[],"has_more":false}.
  if (service == Service::kAnthropic)
    body = {{"data", data}, {"has_more", false}};
  else if (service == Service::kOpenAI)
    body = {{"object", "list"}, {"data", data}};
  else
    body = {{"models", data}};
  return {200, body.dump()};
}

}  // namespace vantrel::fake_ai
