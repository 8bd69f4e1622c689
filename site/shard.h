// One share of a pages file for one machine of a CI matrix (`--shard i/n`),
// split the way Playwright Test splits a suite: contiguous blocks of the
// pages in their order, the first shards taking one page more when the
// count does not divide evenly, so every machine that reads the same file
// takes the same pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

struct Shard {
  int index = 1;  // 1..count
  int count = 1;

  std::string Text() const { return std::to_string(index) + "/" + std::to_string(count); }
};

// "i/n" with 1 <= i <= n; anything else raises ConfigError saying why.
Shard ParseShard(std::string_view text);

// The pages [begin, end) of total that shard takes.
struct ShardRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};
ShardRange PagesOfShard(std::size_t total, const Shard& shard);

}  // namespace vantrel
