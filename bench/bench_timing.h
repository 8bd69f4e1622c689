// Timing helpers the benchmarks share: wall time since a start, in
// milliseconds, and the median of a run's samples.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace vantrel::bench {

using Clock = std::chrono::steady_clock;

inline double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace vantrel::bench
