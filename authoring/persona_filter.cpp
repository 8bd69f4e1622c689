/*
 * Picks the persona records of a custom personas file that a run uses. ExtractCustomPersonas reads
 * the file, and SelectCustomPersonas walks its key-to-persona object in file order, testing each
 * persona with FilterPersonas against the run's application and label. Errors raised further down
 * are raised again with the file path added.
 */
#include "authoring/persona_filter.h"

#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

// The persona's own application or label; "not-set" stands for none.
std::string RecordedValue(const ordered_json& persona, const char* key) {
  if (!persona.is_object()) return NOT_SET;
  auto found = persona.find(key);
  if (found == persona.end() || found->is_null()) return NOT_SET;
  // A non-string value such as a number is compared by its JSON text, so an app_name of 5 matches
  // only the wanted string "5".
  std::string value = found->is_string() ? found->get<std::string>() : found->dump();
  return value.empty() ? std::string(NOT_SET) : value;
}

bool Matches(const std::string& wanted, const char* wildcard, const std::string& recorded,
             bool include_not_set) {
  // A field matches when the run asks for its wildcard, when not-set personas are included and
  // this one records none, or when the names are equal. For example, wanted "shop" with recorded
  // "not-set" and include_not_set true gives a match.
  return wanted == wildcard || (include_not_set && recorded == NOT_SET) || wanted == recorded;
}

}  // namespace

std::optional<ordered_json> FilterPersonas(const ordered_json& persona,
                                           const PersonaSelection& selection) {
  if (selection.include_all) return persona;
  bool app_matches = Matches(selection.app_name, STAR_APP_NAME, RecordedValue(persona, "app_name"),
                             selection.include_not_set);
  bool label_matches = Matches(selection.label, STAR_LABEL, RecordedValue(persona, "label"),
                               selection.include_not_set);
  if (app_matches && label_matches) return persona;
  return std::nullopt;
}

std::vector<ordered_json> SelectCustomPersonas(const ordered_json& personas_by_key,
                                               const PersonaSelection& selection) {
  if (!personas_by_key.is_object()) {
    throw Error("Custom personas file does not hold a JSON object of key to persona.");
  }
  std::vector<ordered_json> selected;
  for (const auto& [key, persona] : personas_by_key.items()) {
    // A single non-object entry fails the whole selection and names its key, instead of being
    // skipped.
    if (!persona.is_object()) throw Error("Custom persona is not a JSON object: " + key);
    if (auto chosen = FilterPersonas(persona, selection)) selected.push_back(std::move(*chosen));
  }
  return selected;
}

std::vector<ordered_json> ExtractCustomPersonas(
    const std::optional<std::filesystem::path>& file_path, const PersonaSelection& selection) {
  if (!file_path) return {};
  if (!std::filesystem::is_regular_file(*file_path)) {
    throw Error("Custom personas file specified but does not exist or is not a file: " +
                file_path->string());
  }
  ordered_json content;
  try {
    content = ReadJsonFile(*file_path);
  } catch (const JsonFileError& failure) {
    throw Error("Custom personas file is not valid JSON: " + file_path->string() + "\n" +
                failure.detail());
  }
  try {
    return SelectCustomPersonas(content, selection);
  } catch (const Error& failure) {
    // Raised again as a new Error carrying the path, because SelectCustomPersonas only sees the
    // parsed content.
    throw Error(std::string(failure.what()) + " (" + file_path->string() + ")");
  }
}

}  // namespace vantrel
