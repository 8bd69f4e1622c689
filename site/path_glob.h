// The glob patterns of --include and --exclude, matched against a page's
// path: "*" any characters but "/", "**" any characters, "?" one character
// but "/"; everything else stands for itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

bool GlobMatches(std::string_view pattern, std::string_view path);

// A path passes when it matches one of include (or include is empty) and
// none of exclude.
bool PassesFilters(std::string_view path, const std::vector<std::string>& include,
                   const std::vector<std::string>& exclude);

}  // namespace vantrel
