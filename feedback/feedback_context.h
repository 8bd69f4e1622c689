// What the feedback prompts show of a captured page: one record per
// interesting element (links, buttons, inputs, text areas) and the page
// text, both held to the context limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "page/page_data.h"
#include "support/json.h"

namespace vantrel::feedback {

// Characters, applied separately to the element list and to the page text.
inline constexpr std::size_t MAX_CONTEXT_WINDOW_SIZE = 100000;

// The record of one DOM map entry, or null when its tag is not one of a,
// button, input, submit, textarea. Fields are taken only when non-empty.
ordered_json ElementRecord(const ordered_json& entry);

// Every element record of the snapshot's DOM map, in map order, as one-line
// JSON (non-ASCII kept).
std::vector<std::string> ElementTexts(const PageData& page_data);

// The texts in order while their total length (in characters, code points)
// stays within limit; one that would
// pass it is skipped, and a later, shorter one may still fit.
std::vector<std::string> FitToLimit(const std::vector<std::string>& texts,
                                    std::size_t limit = MAX_CONTEXT_WINDOW_SIZE);

}  // namespace vantrel::feedback
