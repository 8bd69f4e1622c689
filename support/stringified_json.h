// A fast reader for large JSON texts that JSON.stringify wrote (the DOM map
// of a page, megabytes of one object with thousands of keys): it builds the
// ordered_json directly, in the text's key order, in one pass. Parsing into
// ordered_json the usual way searches each object for every key it inserts
// (quadratic in the keys), and parsing into json first and converting copies
// the whole value a second time.
#pragma once

#include <string_view>

#include "support/json.h"

namespace vantrel {

// The text's value. The text must not repeat a key within one object, which
// JSON.stringify never does (a repeated key would be kept twice). Raises
// nlohmann's parse_error for text that is not JSON.
ordered_json ParseStringifiedJson(std::string_view text);

}  // namespace vantrel
