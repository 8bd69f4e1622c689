/*
 * Parses the `i/n` text of a shard and maps a shard to its contiguous slice of a page count.
 * ParseShard enforces 1 <= index <= count, and PagesOfShard relies on that when it divides by the
 * count.
 */
#include "site/shard.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "support/errors.h"

namespace vantrel {
namespace {

// Yields a number only when the whole text is one decimal int. An empty text, a leading '+',
// blanks, trailing characters or overflow give nothing, so "2/4/1" fails at its count "4/1".
std::optional<int> WholeNumber(std::string_view text) {
  int number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

}  // namespace

Shard ParseShard(std::string_view text) {
  const std::string given(text);
  const std::size_t slash = text.find('/');
  const std::optional<int> index =
      slash == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(0, slash));
  const std::optional<int> count =
      slash == std::string_view::npos ? std::nullopt : WholeNumber(text.substr(slash + 1));
  if (!index || !count)
    throw ConfigError("Invalid shard \"" + given + "\": give it as i/n, for example 2/4.");
  if (*count < 1) throw ConfigError("Invalid shard " + given + ": there must be at least 1 shard.");
  if (*index < 1 || *index > *count) {
    throw ConfigError("Invalid shard " + given + ": the shard number must be between 1 and " +
                      std::to_string(*count) + ".");
  }
  return {.index = *index, .count = *count};
}

ShardRange PagesOfShard(std::size_t total, const Shard& shard) {
  const std::size_t count = static_cast<std::size_t>(shard.count);
  const std::size_t before = static_cast<std::size_t>(shard.index - 1);
  const std::size_t size = total / count;
  const std::size_t extra = total % count;  // the first `extra` shards take one more
  // Example: 10 pages in 4 shards give size 2 and extra 2. Shard 3 has before 2, so it begins at
  // 2*2+2 = 6 and ends at 8, after [0,3) and [3,6).
  const std::size_t begin = size * before + std::min(extra, before);
  return {.begin = begin, .end = begin + size + (before < extra ? 1 : 0)};
}

}  // namespace vantrel
