// The prompt of the sceptical second reading of one issue.
#pragma once

#include <string>

#include "support/json.h"

namespace vantrel {

std::string create_confidence_evaluation_prompt(const ordered_json& issue);

}  // namespace vantrel
