// The page wrapper's event records: values keyed by wall-clock time and
// kept in arrival order. Events of one burst can carry the same timestamp,
// so a key may hold several values; none replaces another.
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "browser/wall_time.h"

namespace vantrel {

template <typename Value>
class TimedRecords {
 public:
  using Map = std::multimap<WallTime, Value>;
  using const_iterator = typename Map::const_iterator;
  using const_reverse_iterator = typename Map::const_reverse_iterator;

  // Stores value after any earlier one with the same time; returns it.
  const Value& Add(WallTime t, Value value) {
    return records_.emplace(t, std::move(value))->second;
  }

  // Values keyed t1 <= k < t2 (no upper bound without t2), ascending, equal
  // keys in arrival order.
  std::vector<Value> Range(WallTime t1, std::optional<WallTime> t2 = std::nullopt) const {
    std::vector<Value> values;
    if (t2 && *t2 < t1) return values;
    const auto end = t2 ? records_.lower_bound(*t2) : records_.end();
    for (auto it = records_.lower_bound(t1); it != end; ++it) values.push_back(it->second);
    return values;
  }

  // The first value recorded at t; std::out_of_range when there is none.
  const Value& at(WallTime t) const {
    const auto found = records_.find(t);
    if (found == records_.end()) throw std::out_of_range("no record at this time");
    return found->second;
  }

  void clear() { records_.clear(); }
  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }
  const_iterator begin() const { return records_.begin(); }
  const_iterator end() const { return records_.end(); }
  const_reverse_iterator rbegin() const { return records_.rbegin(); }

 private:
  Map records_;
};

}  // namespace vantrel
