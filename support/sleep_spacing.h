// The short random pause between the starts of concurrent AI tasks, so that
// their requests do not leave at the same instant.
#pragma once

#include "support/task.h"

namespace vantrel {

// Waits min + scale * r seconds, r uniform in [0, 1): 50 to 150 ms by default.
// Returns the seconds drawn.
Task<double> SleepSpacing(double min = 0.05, double scale = 0.1);

}  // namespace vantrel
