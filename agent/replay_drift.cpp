/*
 * Turns a replay's per-step outcomes into drift.json and back, and sums the drift of many test
 * folders into run totals. ToJson writes per-outcome counts derived from the steps; FromJson never
 * reads those counts and keeps only the steps, so the counts are recomputed on every read.
 * ReadDrift gives none for a folder without a readable object in drift.json. TotalDrift pairs each
 * drift with the test's result file to classify the test, and DriftLine and DriftTotalsJson render
 * the sums.
 */
#include "agent/replay_drift.h"

#include <algorithm>

#include "agent/case_folder.h"
#include "support/json_fields.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

constexpr StepOutcome OUTCOMES[] = {StepOutcome::kReplayed, StepOutcome::kHealed,
                                    StepOutcome::kFailed};

// Inverse of OutcomeName; a missing or unknown name reads as kFailed, so a damaged step is never
// counted as replayed.
StepOutcome OutcomeNamed(const std::string& name) {
  for (StepOutcome outcome : OUTCOMES) {
    if (name == OutcomeName(outcome)) return outcome;
  }
  return StepOutcome::kFailed;
}

// The cast truncates toward zero, so 3.9 reads as 3.
int IntField(const ordered_json& json, const char* key) {
  return static_cast<int>(NumberField(json, key));
}

}  // namespace

const char* OutcomeName(StepOutcome outcome) {
  switch (outcome) {
    case StepOutcome::kReplayed:
      return "replayed";
    case StepOutcome::kHealed:
      return "healed";
    case StepOutcome::kFailed:
      // kFailed breaks out so the return after the switch also covers a value outside the enum.
      break;
  }
  return "failed";
}

int Drift::Count(StepOutcome outcome) const {
  return static_cast<int>(std::count_if(
      steps.begin(), steps.end(), [&](const StepDrift& step) { return step.outcome == outcome; }));
}

ordered_json Drift::ToJson() const {
  ordered_json steps_json = ordered_json::array();
  for (const auto& step : steps) {
    steps_json.push_back({{"step_num", step.step_num},
                          {"step_text", step.step_text},
                          {"outcome", OutcomeName(step.outcome)},
                          {"why", step.why},
                          {"recorded", step.recorded},
                          {"found", step.found}});
  }
  return {{"replayed_steps", Count(StepOutcome::kReplayed)},
          {"healed_steps", Count(StepOutcome::kHealed)},
          {"failed_steps", Count(StepOutcome::kFailed)},
          {"ai_requests", ai_requests},
          {"ai_requests_saved", ai_saved},
          {"recorded_validation", recorded_validation},
          {"seconds", took.count()},
          {"steps", steps_json}};
}

Drift Drift::FromJson(const ordered_json& json) {
  Drift drift{.ai_requests = IntField(json, "ai_requests"),
              .ai_saved = IntField(json, "ai_requests_saved"),
              .recorded_validation = json.value("recorded_validation", false),
              .took = std::chrono::duration<double>(NumberField(json, "seconds"))};
  // Steps that are not objects are dropped; a missing recorded or found stays null.
  for (const auto& step : ValueOr(json, "steps", ordered_json::array())) {
    if (!step.is_object()) continue;
    drift.steps.push_back({.step_num = IntField(step, "step_num"),
                           .step_text = FieldText(step, "step_text", ""),
                           .outcome = OutcomeNamed(FieldText(step, "outcome", "")),
                           .why = FieldText(step, "why", ""),
                           .recorded = ValueOr(step, "recorded", nullptr),
                           .found = ValueOr(step, "found", nullptr)});
  }
  return drift;
}

std::optional<Drift> ReadDrift(const std::filesystem::path& test_dir) {
  std::error_code error;
  // The error_code overload keeps an absent or inaccessible folder from throwing; both read as not
  // replayed.
  if (!std::filesystem::is_regular_file(test_dir / DRIFT_FILE, error)) return std::nullopt;
  try {
    const ordered_json json = ReadJsonFile(test_dir / DRIFT_FILE);
    if (!json.is_object()) return std::nullopt;
    return Drift::FromJson(json);
  } catch (const Error&) {
    return std::nullopt;
  }
}

DriftTotals TotalDrift(const std::vector<std::filesystem::path>& test_dirs) {
  DriftTotals totals;
  for (const auto& dir : test_dirs) {
    const std::optional<Drift> drift = ReadDrift(dir);
    // Folders without drift were not replayed and add to no count, not even failed.
    if (!drift) continue;
    bool passed = false;
    try {
      // A missing or unreadable result file, or one without success, leaves passed false, so the
      // test counts as failed.
      passed = ReadJsonFile(dir / TEST_RESULT_FILE).value("success", false);
    } catch (const Error&) {
    }
    const int healed = drift->Count(StepOutcome::kHealed);
    // Failed wins over healed: a test with 1 healed and 1 failed step, or one that healed every
    // step yet did not pass, is failed; 2 healed steps and success make it healed.
    if (!passed || drift->Count(StepOutcome::kFailed) > 0) {
      ++totals.failed;
    } else if (healed > 0) {
      ++totals.healed;
    } else {
      ++totals.replayed;
    }
    // Healed steps and AI requests are summed for every replayed test, failed ones included.
    totals.healed_steps += healed;
    totals.ai_requests += drift->ai_requests;
    totals.ai_saved += drift->ai_saved;
  }
  return totals;
}

// healed_steps stays out of this line; only DriftTotalsJson carries it.
std::string DriftLine(const DriftTotals& totals) {
  return "Tests: " + std::to_string(totals.replayed) + " replayed, " +
         std::to_string(totals.healed) + " healed, " + std::to_string(totals.failed) +
         " failed; AI requests: " + std::to_string(totals.ai_requests) + " (saved " +
         std::to_string(totals.ai_saved) + ")";
}

ordered_json DriftTotalsJson(const DriftTotals& totals) {
  return {{"replayed_tests", totals.replayed}, {"healed_tests", totals.healed},
          {"failed_tests", totals.failed},     {"healed_steps", totals.healed_steps},
          {"ai_requests", totals.ai_requests}, {"ai_requests_saved", totals.ai_saved}};
}

}  // namespace vantrel
