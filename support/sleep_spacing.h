// The short random pause between the starts of concurrent AI tasks, so that
// their requests do not leave at the same instant.
#pragma once

#include <chrono>

#include "support/task.h"

namespace vantrel {

using Pause = std::chrono::duration<double>;

// Waits min + spread * r, r uniform in [0, 1): 50 to 150 ms by default.
// Returns the pause drawn.
Task<Pause> SleepSpacing(Pause min = std::chrono::milliseconds(50),
                         Pause spread = std::chrono::milliseconds(100));

}  // namespace vantrel
