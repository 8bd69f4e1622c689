// JSON value types. ordered_json keeps keys in insertion order, which file and
// prompt formats and AI answers rely on.
#pragma once

#include <nlohmann/json.hpp>

namespace vantrel {

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

}  // namespace vantrel
