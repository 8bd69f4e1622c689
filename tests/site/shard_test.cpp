/*
 * Checks how a page list is split into n shards. PagesOfShard gives shard i of n a contiguous
 * half-open range, with the first total % n shards taking one page more. ParseShard reads i/n and
 * raises ConfigError with a fixed message when the text is not of that form or a number is out of
 * range.
 */
#include "site/shard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/errors.h"

namespace vantrel {
namespace {

using ::testing::HasSubstr;

TEST(ShardTest, ShardsTakeContiguousBlocksTheFirstOnesOneMore) {
  struct Case {
    std::size_t total;
    Shard shard;
    std::size_t begin, end;
  };
  // 10 pages in 3 shards is 3 each with 1 left, so shard 1 takes 0 to 4 and the rest take 3. With
  // 2 pages in 4 shards, shards 3 and 4 get empty ranges at the end.
  const Case cases[] = {
      {10, {1, 3}, 0, 4}, {10, {2, 3}, 4, 7}, {10, {3, 3}, 7, 10}, {12, {2, 4}, 3, 6},
      {5, {1, 1}, 0, 5},  {2, {3, 4}, 2, 2},  {2, {2, 4}, 1, 2},   {0, {1, 2}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " pages, shard " + c.shard.Text());
    const ShardRange range = PagesOfShard(c.total, c.shard);
    EXPECT_EQ(range.begin, c.begin);
    EXPECT_EQ(range.end, c.end);
  }
}

TEST(ShardTest, TheShardsOfAListCoverEveryPageOnce) {
  // Each shard must start where the one before ended and the last must end at the total, so no
  // page is skipped or taken twice.
  for (std::size_t total : {0u, 1u, 7u, 500u}) {
    for (int count : {1, 2, 3, 8}) {
      std::size_t next = 0;
      for (int index = 1; index <= count; ++index) {
        const ShardRange range = PagesOfShard(total, {index, count});
        EXPECT_EQ(range.begin, next) << total << " " << index << "/" << count;
        next = range.end;
      }
      EXPECT_EQ(next, total);
    }
  }
}

TEST(ShardTest, ReadsIOfNAndRefusesTheRest) {
  EXPECT_EQ(ParseShard("2/4").Text(), "2/4");
  EXPECT_EQ(ParseShard("1/1").index, 1);
  struct Case {
    const char* given;
    const char* message;
  };
  // A number out of range is shown bare, while text that is not i/n is quoted. A trailing space
  // makes the text not i/n, and -1 is read as a number and refused for its range.
  const Case cases[] = {
      {"3/2", "Invalid shard 3/2: the shard number must be between 1 and 2."},
      {"0/4", "Invalid shard 0/4: the shard number must be between 1 and 4."},
      {"1/0", "Invalid shard 1/0: there must be at least 1 shard."},
      {"2", "Invalid shard \"2\": give it as i/n, for example 2/4."},
      {"a/b", "Invalid shard \"a/b\": give it as i/n, for example 2/4."},
      {"-1/3", "Invalid shard -1/3: the shard number must be between 1 and 3."},
      {"1/3 ", "Invalid shard \"1/3 \": give it as i/n, for example 2/4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    try {
      ParseShard(c.given);
      ADD_FAILURE() << "accepted";
    } catch (const ConfigError& error) {
      // The whole message is compared, not a part.
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace vantrel
