// The command a mistyped first word probably meant ("scrapee" -> "scrape"),
// so that a typo gets a hint instead of being taken for the default
// command's URL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// True when word reads as an address or an option rather than a command
// name: it holds '.', ':' or '/', or starts with '-'.
bool LooksLikeUrlOrOption(const std::string& word);

// The name within edit distance max(1, length / 3), at most 2, of word
// (insertions, deletions, substitutions and swaps of neighbours count one
// each); the closest one, the first listed of equals; nothing when none is.
std::optional<std::string> SuggestCommand(const std::string& word,
                                          const std::vector<std::string>& names);

}  // namespace vantrel
