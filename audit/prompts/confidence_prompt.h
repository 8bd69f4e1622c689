// The prompt of the sceptical second reading of one issue.
#pragma once

#include <string>

#include "support/json.h"

namespace vantrel {

std::string ConfidenceEvaluationPrompt(const ordered_json& issue);

}  // namespace vantrel
