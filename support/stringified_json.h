// A fast reader for JSON texts that JSON.stringify wrote: the driver's
// messages and the page scripts' answers, megabytes for the DOM map of a
// large page. It builds the value directly, in one pass (ordered_json in the
// text's key order, without the ordered map's search for every key it
// inserts), and copies a string without escapes in one piece; nlohmann's own
// parser reads such a text several times slower than the browser writes it.
#pragma once

#include <string_view>

#include "support/json.h"

namespace vantrel {

// Objects deeper than this are refused rather than read.
inline constexpr int STRINGIFIED_JSON_MAX_DEPTH = 512;

// The text's value, as json or ordered_json. The text must not repeat a key
// within one object, which JSON.stringify never does (for json the first of
// two is kept, for ordered_json both). Raises Error, naming the byte, for a
// text that is not JSON, a lone UTF-16 surrogate escape among them.
template <class Json>
Json ParseStringifiedJson(std::string_view text);

extern template json ParseStringifiedJson<json>(std::string_view text);
extern template ordered_json ParseStringifiedJson<ordered_json>(std::string_view text);

}  // namespace vantrel
