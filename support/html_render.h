// Renders the program's HTML templates (mustache, logic-less, escaping by
// default: page text in a report is untrusted). Callers prepare display
// values (formatted numbers, joined lists, section flags) before rendering.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

// Renders the template file in_path (relative paths are found in
// TEMPLATES_PATH) with data's keys as variables: objects and arrays become
// sections, null and false skip their section, numbers print as JSON does.
// Writes the HTML to out_path (UTF-8) and returns it. Raises Error when the
// template is missing or invalid.
std::string RenderTemplate(const std::filesystem::path& in_path,
                           const std::optional<std::filesystem::path>& out_path,
                           const ordered_json& data);

}  // namespace vantrel
