#include "support/sleep_spacing.h"

#include <random>

#include "support/event_loop.h"

namespace vantrel {

Task<double> SleepSpacing(double min, double scale) {
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double seconds = min + scale * unit(generator);
  co_await SleepFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds)));
  co_return seconds;
}

}  // namespace vantrel
