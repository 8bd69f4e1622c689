#include "report/replay_view.h"

#include <cstdio>

#include "agent/replay_drift.h"
#include "support/json_write.h"

namespace vantrel::report {
namespace {

std::string FingerprintText(const ordered_json& fingerprint) {
  return fingerprint.is_null() ? "" : ToPromptJson(fingerprint);
}

}  // namespace

ordered_json ReplayView(const std::optional<Drift>& replay) {
  if (!replay) return nullptr;
  const Drift& drift = *replay;
  const int healed = drift.Count(StepOutcome::kHealed);
  const int failed = drift.Count(StepOutcome::kFailed);
  ordered_json drifted = ordered_json::array();
  for (const StepDrift& step : drift.steps) {
    if (step.outcome == StepOutcome::kReplayed) continue;
    drifted.push_back({{"step", step.step_num},
                       {"text", step.step_text},
                       {"outcome", OutcomeName(step.outcome)},
                       {"why", step.why},
                       {"recorded", FingerprintText(step.recorded)},
                       {"found", FingerprintText(step.found)}});
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", drift.took.count());
  return {{"badge", failed > 0   ? "Drift: failed"
                    : healed > 0 ? "Healed"
                                 : "Replayed"},
          {"level", failed > 0   ? "fail"
                    : healed > 0 ? "drift"
                                 : "pass"},
          {"line", std::to_string(drift.Count(StepOutcome::kReplayed)) + " steps replayed, " +
                       std::to_string(healed) + " healed, " + std::to_string(failed) +
                       " failed; AI requests: " + std::to_string(drift.ai_requests) + " (saved " +
                       std::to_string(drift.ai_saved) + "); " + seconds},
          {"recorded_validation", drift.recorded_validation},
          {"drifted", drifted}};
}

}  // namespace vantrel::report
