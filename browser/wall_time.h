// Wall-clock moments as the page wrapper's records and the page captures
// keep them: seconds since the Unix epoch with a fraction, which is also
// the number their files hold.
#pragma once

#include <chrono>

namespace vantrel {

using WallTime = std::chrono::sys_time<std::chrono::duration<double>>;

inline WallTime WallNow() {
  return std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now());
}

// The number a file holds for t.
inline double EpochSeconds(WallTime t) { return t.time_since_epoch().count(); }

}  // namespace vantrel
