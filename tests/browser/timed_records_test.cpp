// The page wrapper's event records: equal timestamps keep every value, in
// arrival order, and windows select by time as before.
#include "browser/timed_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using Values = std::vector<std::string>;

// The moment `seconds` after the epoch.
WallTime At(double seconds) { return WallTime(std::chrono::duration<double>(seconds)); }

TimedRecords<std::string> Burst() {
  TimedRecords<std::string> records;
  records.Add(At(2.0), "b1");
  records.Add(At(1.0), "a");
  records.Add(At(2.0), "b2");  // same time as b1: kept after it
  records.Add(At(3.0), "c");
  records.Add(At(2.0), "b3");
  return records;
}

TEST(TimedRecordsTest, EventsWithTheSameTimestampAreAllKeptInArrivalOrder) {
  const TimedRecords<std::string> records = Burst();
  EXPECT_EQ(records.size(), 5u);
  Values all;
  for (const auto& [t, value] : records) all.push_back(value);
  EXPECT_EQ(all, (Values{"a", "b1", "b2", "b3", "c"}));
  EXPECT_EQ(records.at(At(2.0)), "b1");
  EXPECT_EQ(records.rbegin()->second, "c");
  EXPECT_THROW(records.at(At(2.5)), std::out_of_range);
}

TEST(TimedRecordsTest, RangesIncludeTheirStartAndExcludeTheirEnd) {
  const TimedRecords<std::string> records = Burst();
  struct Case {
    double t1;
    std::optional<double> t2;
    Values expected;
  };
  const std::vector<Case> cases = {
      {0, std::nullopt, {"a", "b1", "b2", "b3", "c"}},
      {2.0, std::nullopt, {"b1", "b2", "b3", "c"}},
      {2.0, 3.0, {"b1", "b2", "b3"}},
      {1.0, 2.0, {"a"}},
      {2.0, 2.0, {}},
      {3.0, 1.0, {}},  // an end before the start selects nothing
      {3.5, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const std::optional<WallTime> t2 = c.t2 ? std::optional(At(*c.t2)) : std::nullopt;
    EXPECT_EQ(records.Range(At(c.t1), t2), c.expected) << c.t1 << " .. " << c.t2.value_or(-1);
  }
}

}  // namespace
}  // namespace vantrel
