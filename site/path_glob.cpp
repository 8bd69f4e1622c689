/*
 * Matches --include and --exclude globs against a path by dynamic programming, one row of matched
 * path prefixes per pattern token. PassesFilters combines the matches into the filter.
 */
#include "site/path_glob.h"

#include <algorithm>

namespace vantrel {

bool GlobMatches(std::string_view pattern, std::string_view path) {
  // matched[j]: pattern[0, i) matches path[0, j); one row per pattern
  // position, so a pattern of many stars stays O(pattern * path).
  std::vector<char> matched(path.size() + 1, 0), next(path.size() + 1, 0);
  // The empty pattern matches only the empty path.
  matched[0] = 1;
  for (std::size_t i = 0; i < pattern.size();) {
    const bool double_star = pattern.substr(i, 2) == "**";
    const char token = pattern[i];
    std::fill(next.begin(), next.end(), 0);
    if (token == '*') {
      for (std::size_t j = 0; j <= path.size(); ++j) {
        if (!matched[j] && !(j > 0 && next[j - 1] && (double_star || path[j - 1] != '/'))) continue;
        next[j] = 1;
      }
    } else {
      for (std::size_t j = 1; j <= path.size(); ++j) {
        const char c = path[j - 1];
        next[j] = matched[j - 1] && (token == '?' ? c != '/' : c == token);
      }
    }
    matched.swap(next);
    // "**" takes two pattern characters as one token.
    i += double_star ? 2 : 1;
  }
  return matched[path.size()] != 0;
}

bool PassesFilters(std::string_view path, const std::vector<std::string>& include,
                   const std::vector<std::string>& exclude) {
  auto matches = [path](const std::string& pattern) { return GlobMatches(pattern, path); };
  return (include.empty() || std::any_of(include.begin(), include.end(), matches)) &&
         std::none_of(exclude.begin(), exclude.end(), matches);
}

}  // namespace vantrel
