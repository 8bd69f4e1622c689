/*
 * Builds the refusal message for JSON nested beyond MAX_JSON_DEPTH, naming its source.
 */
#include "support/json_depth.h"

namespace vantrel {

JsonDepthError::JsonDepthError(const std::string& source)
    : Error(source + " holds JSON nested deeper than " + std::to_string(MAX_JSON_DEPTH) +
            " levels; it is refused.") {}

}  // namespace vantrel
