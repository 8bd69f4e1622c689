// What a replay found: per step whether the recording still held
// (replayed), the agent had to take over (healed, with the recorded and the
// current fingerprint side by side) or the step failed; the AI requests
// made and saved. Written as drift.json beside a replayed test's results
// and read back by the run's summary lines, the report and the CI files.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.h"

namespace vantrel {

inline constexpr const char* DRIFT_FILE = "drift.json";

enum class StepOutcome { kReplayed, kHealed, kFailed };

// "replayed", "healed", "failed"
const char* OutcomeName(StepOutcome outcome);

struct StepDrift {
  int step_num = 0;
  std::string step_text;
  StepOutcome outcome = StepOutcome::kReplayed;
  std::string why;        // what no longer matched; empty for a replayed step
  ordered_json recorded;  // the fingerprint the recording expected, or null
  ordered_json found;     // what the page showed instead, or null
};

struct Drift {
  std::vector<StepDrift> steps;
  int ai_requests = 0;
  int ai_saved = 0;
  bool recorded_validation = false;       // every step matched: the recorded verdict stands
  std::chrono::duration<double> took{0};  // the replay, written as "seconds"

  int Count(StepOutcome outcome) const;
  ordered_json ToJson() const;
  static Drift FromJson(const ordered_json& json);  // lenient: missing fields stay empty
};

// The drift of the test whose results are in test_dir; none when it was not
// replayed (or the file cannot be read).
std::optional<Drift> ReadDrift(const std::filesystem::path& test_dir);

// How the replayed tests of a run went: a test is replayed when all its
// steps were, healed when the agent took over a step and it passed, failed
// otherwise.
struct DriftTotals {
  int replayed = 0;
  int healed = 0;
  int failed = 0;
  int ai_requests = 0;
  int ai_saved = 0;
  int healed_steps = 0;
};

DriftTotals TotalDrift(const std::vector<std::filesystem::path>& test_dirs);

// "Tests: 18 replayed, 2 healed, 0 failed; AI requests: 9 (saved 131)"
std::string DriftLine(const DriftTotals& totals);

// The totals as usage.json keeps them.
ordered_json DriftTotalsJson(const DriftTotals& totals);

}  // namespace vantrel
