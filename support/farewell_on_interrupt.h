// Last words to a peer that outlives the program: when the program is
// interrupted, the farewells registered here run on the command's event loop
// before the clean-up of support/interruption.h (a browser server deletes
// the recordings it keeps for this program). They run at once and get four
// seconds together (a browser ends a recording in about three on a busy
// machine), so an interrupted command still ends within five; a second
// signal does not wait for them.
#pragma once

#include <functional>
#include <vector>

#include "support/task.h"

namespace vantrel::interruption {

using Farewell = std::function<Task<void>()>;

// Runs farewell when the program is interrupted, while this object lives.
// The farewell's task must not refer to objects that may be gone by then:
// it gets copies of what it needs when it starts.
class FarewellOnInterrupt {
 public:
  explicit FarewellOnInterrupt(Farewell farewell);
  ~FarewellOnInterrupt();
  FarewellOnInterrupt(const FarewellOnInterrupt&) = delete;
  FarewellOnInterrupt& operator=(const FarewellOnInterrupt&) = delete;

 private:
  Farewell farewell_;
};

// The farewells registered now, in registration order.
std::vector<Farewell> PendingFarewells();

}  // namespace vantrel::interruption
