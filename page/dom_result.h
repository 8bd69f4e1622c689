// Checks and normalises what the DOM map script returned: integer ids for
// the root, `node_id` in every entry and integer child ids, so that the rest
// of the program never sees the script's text ids.
#pragma once

#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

// The failure result of a DOM extraction: an empty map, the marker
// counters.error = "evaluate_failed" and why in counters.reason.
ordered_json FailedDomResult(const std::string& reason);

// Why the extraction that gave dom_content failed, or nothing when it did not.
std::optional<std::string> DomExtractionFailure(const ordered_json& dom_content);

// Raises Error("DOM scrape failed; rootId missing or map missing.") when
// rootId is null or absent or map is not an object, and Error when an id is
// not an integer. Child ids given as numbers are dropped (only text ids
// count); ids written as text become integers.
ordered_json NormalizeDomResult(ordered_json result);

}  // namespace vantrel
