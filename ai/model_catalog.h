// What the program knows of each AI service's models and limits: the
// built-in default model, the family a retired default is replaced from,
// the image limits, which OpenAI models reason (and so take other
// parameters) and each model's output limit. Read from the static folder's
// ai_models.json, which carries the date its facts were checked and their
// sources; the code holds no model names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/provider_kind.h"
#include "support/json.h"

namespace vantrel {

inline constexpr const char* AI_MODELS_FILE = "ai_models.json";

// The limits a service puts on the pictures of one request.
struct ImageLimits {
  int max_side = 8000;
  // A tighter side limit once a request holds more than many_above images.
  int max_side_many = 8000;
  int many_above = 0;                     // 0: no such rule
  std::size_t max_image_bytes = 5000000;  // of the base64 text
  long long max_tile_pixels = 1150000;    // larger pictures are scaled by the service
  std::size_t max_request_bytes = 20000000;
};

struct ServiceModels {
  std::string default_model;
  std::string family;          // "Sonnet"; empty: no replacement for a retired default
  std::string family_pattern;  // ECMAScript regular expression over model ids
  ImageLimits images;
};

class ModelCatalog {
 public:
  // Raises ConfigError naming the file and the faulty entry.
  static ModelCatalog Load(const std::filesystem::path& file);
  static ModelCatalog FromJson(const ordered_json& document, const std::string& what);

  const ServiceModels& For(ProviderKind kind) const;
  // OpenAI models that take max_completion_tokens and the default temperature only.
  bool IsReasoningModel(const std::string& model) const;
  // The longest listed prefix of model; nothing when none is listed.
  std::optional<long long> MaxOutputTokens(const std::string& model) const;
  // Of the listed ids, the family's newest: the latest created, else the
  // highest version; nothing when none belongs to the family.
  struct Listed {
    std::string id;
    long long created = 0;  // seconds since the epoch; 0 when the list gives none
  };
  std::optional<std::string> NewestOfFamily(ProviderKind kind,
                                            const std::vector<Listed>& listed) const;
  const std::string& checked() const { return checked_; }

 private:
  std::map<ProviderKind, ServiceModels> services_;
  std::string reasoning_pattern_;
  std::map<std::string, long long> max_output_tokens_;
  std::string checked_;
};

// The static folder's catalog, loaded once.
const ModelCatalog& TheModelCatalog();

}  // namespace vantrel
