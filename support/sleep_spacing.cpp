#include "support/sleep_spacing.h"

#include <random>

#include "support/event_loop.h"

namespace vantrel {

Task<Pause> SleepSpacing(Pause min, Pause spread) {
  static std::mt19937_64 generator{std::random_device{}()};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const Pause pause = min + spread * unit(generator);
  co_await SleepFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(pause));
  co_return pause;
}

}  // namespace vantrel
