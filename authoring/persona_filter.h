// Which custom personas take part in a run. A personas file maps keys to
// persona records, each tied to an application name and a page label, so one
// file can serve many applications; the feedback phase asks the personas of
// the run's application and label for their view of the page.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.h"

namespace vantrel {

// What a persona records when it belongs to no application or label.
inline constexpr const char* NOT_SET = "not-set";
// Run-side wildcards that match every application or every label.
inline constexpr const char* STAR_APP_NAME = "STAR-APP-NAME";
inline constexpr const char* STAR_LABEL = "STAR-LABEL";

// Which personas a run selects: its application and label, and the two
// switches that widen the match.
struct PersonaSelection {
  std::string app_name;
  std::string label;
  bool include_not_set = false;  // also personas recorded without application or label
  bool include_all = false;      // every persona, whatever it records
};

// The persona when it belongs to the run, else nothing. A persona without
// (or with an empty) app_name or label counts as "not-set" there.
std::optional<ordered_json> FilterPersonas(const ordered_json& persona,
                                           const PersonaSelection& selection);

// The selected records of a personas file's content (an object of key to
// persona), in file order. Raises when the content is not such an object.
std::vector<ordered_json> SelectCustomPersonas(const ordered_json& personas_by_key,
                                               const PersonaSelection& selection);

// The selected personas of the file; none without a file. Raises
// "Custom personas file specified but does not exist or is not a file: "
// for a path that is no regular file, and a clear error for a file that is
// not a personas file.
std::vector<ordered_json> ExtractCustomPersonas(
    const std::optional<std::filesystem::path>& file_path, const PersonaSelection& selection);

}  // namespace vantrel
