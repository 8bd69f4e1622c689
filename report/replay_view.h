// The report's view of a replayed test: a badge (replayed, healed, or
// failed on drift), the figures of the replay, and a row per step that
// drifted with the recorded and the current fingerprint side by side.
#pragma once

#include <optional>

#include "agent/replay_drift.h"
#include "support/json.h"

namespace vantrel::report {

// The view of the test's drift record; null when the test was not replayed.
ordered_json ReplayView(const std::optional<Drift>& replay);

}  // namespace vantrel::report
