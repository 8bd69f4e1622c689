/*
 * Reads the model catalog JSON into each service's default model, family pattern and image limits,
 * plus a reasoning-model pattern and output-token limits keyed by model id prefix. FromJson checks
 * each field as it reads it and throws ConfigError naming the path of the faulty entry. Regular
 * expressions are compiled at load only to reject bad ones, and are compiled again on every query.
 * TheModelCatalog loads the static folder's file once, on its first call.
 */
#include "ai/model_catalog.h"

#include <algorithm>
#include <fstream>
#include <regex>

#include "support/errors.h"
#include "support/json_depth.h"
#include "support/paths.h"

namespace vantrel {
namespace {

// These are the services FromJson requires. For uses services_.at, so a kind missing from this map
// throws std::out_of_range there.
const std::map<std::string, ProviderKind>& KindsByName() {
  static const std::map<std::string, ProviderKind> kinds = {
      {"anthropic", ProviderKind::kAnthropic},
      {"azure_openai", ProviderKind::kAzureOpenAI},
      {"gemini", ProviderKind::kGemini},
      {"openai", ProviderKind::kOpenAI}};
  return kinds;
}

template <typename T>
T Number(const ordered_json& object, const char* key, T fallback, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number_integer() || found->get<long long>() < 0)
    throw ConfigError(where + "." + key + " must be a whole number of at least 0");
  return static_cast<T>(found->get<long long>());
}

// An absent key reads as empty text, which callers treat as "not set".
std::string Text(const ordered_json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) return "";
  if (!found->is_string()) throw ConfigError(where + "." + key + " must be a text");
  return found->get<std::string>();
}

// Builds the regex only to see whether it compiles; the object is thrown away.
void CheckPattern(const std::string& pattern, const std::string& where) {
  try {
    std::regex check(pattern);
  } catch (const std::regex_error& error) {
    throw ConfigError(where + " is not a regular expression: " + error.what());
  }
}

ImageLimits ReadImages(const ordered_json& images, const std::string& where) {
  ImageLimits limits;
  if (!images.is_object()) throw ConfigError(where + " must be an object");
  limits.max_side = Number(images, "max_side", limits.max_side, where);
  // The fallback is the max_side just read, so leaving out max_side_many sets no tighter limit.
  limits.max_side_many = Number(images, "max_side_many", limits.max_side, where);
  limits.many_above = Number(images, "many_above", 0, where);
  limits.max_image_bytes = Number(images, "max_image_bytes", limits.max_image_bytes, where);
  limits.max_tile_pixels = Number(images, "max_tile_pixels", limits.max_tile_pixels, where);
  limits.max_request_bytes = Number(images, "max_request_bytes", limits.max_request_bytes, where);
  // Only these two must be positive; the other limits may be 0.
  if (limits.max_side < 1 || limits.max_tile_pixels < 1)
    throw ConfigError(where + ": max_side and max_tile_pixels must be more than 0");
  return limits;
}

// The numbers in an id, in order: "gemini-3.6-flash" gives 3, 6.
std::vector<long long> VersionOf(const std::string& id) {
  std::vector<long long> numbers;
  for (std::size_t at = 0; at < id.size();) {
    // The cast to unsigned char keeps isdigit defined for bytes above 127.
    if (!std::isdigit(static_cast<unsigned char>(id[at]))) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < id.size() && std::isdigit(static_cast<unsigned char>(id[end]))) ++end;
    // A run of digits is cut to its first 18 so stoll cannot overflow: "1234567890123456789" reads
    // as 123456789012345678.
    numbers.push_back(std::stoll(id.substr(at, std::min<std::size_t>(end - at, 18))));
    at = end;
  }
  return numbers;
}

}  // namespace

ModelCatalog ModelCatalog::FromJson(const ordered_json& document, const std::string& what) {
  if (!document.is_object()) throw ConfigError(what + " must hold a JSON object");
  ModelCatalog catalog;
  catalog.checked_ = Text(document, "checked", what);
  // An absent services key becomes an empty object, so the loop then reports "anthropic", the
  // first name in map order, as missing.
  const ordered_json services = document.value("services", ordered_json::object());
  if (!services.is_object()) throw ConfigError(what + ": services must be an object");
  // Looping over the known names means extra service names in the file are ignored.
  for (const auto& [name, entry] : KindsByName()) {
    const std::string where = what + ": services." + name;
    if (!services.contains(name)) throw ConfigError(where + " is missing");
    const ordered_json& service = services[name];
    if (!service.is_object()) throw ConfigError(where + " must be an object");
    ServiceModels models;
    models.default_model = Text(service, "default_model", where);
    if (models.default_model.empty()) throw ConfigError(where + ".default_model is missing");
    models.family = Text(service, "family", where);
    models.family_pattern = Text(service, "family_pattern", where);
    if (!models.family_pattern.empty()) CheckPattern(models.family_pattern, where);
    models.images = ReadImages(service.value("images", ordered_json::object()), where + ".images");
    catalog.services_[entry] = std::move(models);
  }
  catalog.reasoning_pattern_ = Text(document, "reasoning_pattern", what);
  if (!catalog.reasoning_pattern_.empty())
    CheckPattern(catalog.reasoning_pattern_, what + ": reasoning_pattern");
  const ordered_json limits = document.value("max_output_tokens", ordered_json::object());
  // Each key is a model id prefix. MaxOutputTokens later picks the longest prefix that matches.
  for (const auto& [prefix, tokens] : limits.items()) {
    if (!tokens.is_number_integer() || tokens.get<long long>() < 1)
      throw ConfigError(what + ": max_output_tokens." + prefix + " must be a whole number above 0");
    catalog.max_output_tokens_[prefix] = tokens.get<long long>();
  }
  return catalog;
}

ModelCatalog ModelCatalog::Load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw ConfigError("Cannot read the model list " + file.string());
  ordered_json document = ParseJson(in, "The model list " + file.string(), false);
  // A discarded result is reported as text that is not JSON.
  if (document.is_discarded())
    throw ConfigError("The model list " + file.string() + " is not JSON");
  return FromJson(document, file.string());
}

const ServiceModels& ModelCatalog::For(ProviderKind kind) const { return services_.at(kind); }

bool ModelCatalog::IsReasoningModel(const std::string& model) const {
  // An empty pattern marks no model as reasoning. The match may fall anywhere in the id.
  return !reasoning_pattern_.empty() && std::regex_search(model, std::regex(reasoning_pattern_));
}

std::optional<long long> ModelCatalog::MaxOutputTokens(const std::string& model) const {
  std::optional<long long> found;
  std::size_t longest = 0;
  for (const auto& [prefix, tokens] : max_output_tokens_) {
    // The map visits shorter prefixes first. For prefixes "m-1" and "m-1x", the model "m-1x-small"
    // matches both and ends with the limit of "m-1x".
    if (model.starts_with(prefix) && prefix.size() >= longest) {
      longest = prefix.size();
      found = tokens;
    }
  }
  return found;
}

std::optional<std::string> ModelCatalog::NewestOfFamily(ProviderKind kind,
                                                        const std::vector<Listed>& listed) const {
  const ServiceModels& models = For(kind);
  // Without a pattern the family has no replacement.
  if (models.family_pattern.empty()) return std::nullopt;
  const std::regex family(models.family_pattern);
  const Listed* newest = nullptr;
  for (const Listed& candidate : listed) {
    if (!std::regex_search(candidate.id, family)) continue;
    // The created time decides first. On a tie, which happens when the list gives 0 for every
    // model, the version vectors are compared lexicographically: "x-3.10" gives [3,10], which
    // beats [3,9]. A full tie keeps the model listed earlier.
    if (newest == nullptr || candidate.created > newest->created ||
        (candidate.created == newest->created && VersionOf(candidate.id) > VersionOf(newest->id))) {
      newest = &candidate;
    }
  }
  if (newest == nullptr) return std::nullopt;
  return newest->id;
}

const ModelCatalog& TheModelCatalog() {
  // This is a function-local static. If Load throws, the ConfigError reaches the caller, and the
  // next call tries to load again.
  static const ModelCatalog catalog = ModelCatalog::Load(StaticPath() / AI_MODELS_FILE);
  return catalog;
}

}  // namespace vantrel
