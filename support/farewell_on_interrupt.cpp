/*
 * Keeps a mutex-guarded process-wide list of pointers to the farewells of live FarewellOnInterrupt
 * objects; constructors add, destructors remove, and PendingFarewells copies the functions out
 * under the lock.
 */
#include "support/farewell_on_interrupt.h"

#include <algorithm>
#include <mutex>

namespace vantrel::interruption {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<const Farewell*> farewells;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

FarewellOnInterrupt::FarewellOnInterrupt(Farewell farewell) : farewell_(std::move(farewell)) {
  std::lock_guard lock(TheRegistry().mutex);
  // The pointer stays valid because the object cannot be copied and removes itself in its
  // destructor.
  TheRegistry().farewells.push_back(&farewell_);
}

FarewellOnInterrupt::~FarewellOnInterrupt() {
  std::lock_guard lock(TheRegistry().mutex);
  std::erase(TheRegistry().farewells, &farewell_);
}

std::vector<Farewell> PendingFarewells() {
  std::lock_guard lock(TheRegistry().mutex);
  std::vector<Farewell> farewells;
  // Copied, so callers can run them after the lock is released.
  for (const Farewell* farewell : TheRegistry().farewells) farewells.push_back(*farewell);
  return farewells;
}

}  // namespace vantrel::interruption
