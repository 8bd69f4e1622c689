/*
 * Suggests a command name for a mistyped word. EditDistance fills a full dynamic-programming table
 * in which adjacent swaps count as one edit. SuggestCommand keeps the closest name that falls
 * within a bound scaled to that name's length.
 */
#include "cli/command_suggestion.h"

#include <algorithm>

namespace vantrel {
namespace {

// Optimal string alignment distance.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Swap step: "ab" against "ba" costs 1 instead of the 2 that two substitutions would cost.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

bool LooksLikeUrlOrOption(const std::string& word) {
  return word.find_first_of(".:/") != std::string::npos || word.starts_with('-');
}

std::optional<std::string> SuggestCommand(const std::string& word,
                                          const std::vector<std::string>& names) {
  std::optional<std::string> best;
  std::size_t best_distance = 0;
  for (const std::string& name : names) {
    // The bound scales with the name's length: "scrape" (6) allows 2, "sc" (2) gives 0 and is
    // clamped up to 1, and long names are capped at 2.
    const std::size_t allowed = std::clamp<std::size_t>(name.size() / 3, 1, 2);
    const std::size_t distance = EditDistance(word, name);
    // The strict "<" keeps the earlier name when two names are equally close.
    if (distance <= allowed && (!best || distance < best_distance)) {
      best = name;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace vantrel
