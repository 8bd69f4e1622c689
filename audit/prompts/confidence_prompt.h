// The prompt of the sceptical second reading of one issue.
#pragma once

#include <string>

#include "records/issue.h"

namespace vantrel {

std::string ConfidenceEvaluationPrompt(const Issue& issue);

}  // namespace vantrel
