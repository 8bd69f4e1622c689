/*
 * Turns a replayed test's drift record into the report's display object: a summary badge and
 * level, a line of figures, and a row for every step that was not simply replayed. ElementWords
 * and DriftWords describe each such step in words, built from its recorded and found fingerprints.
 */
#include "report/replay_view.h"

#include <cstdio>

#include "agent/replay_drift.h"
#include "support/json_write.h"

namespace vantrel::report {
namespace {

// Missing keys and non-string values both read as "", so callers only need to test for emptiness.
std::string TextOf(const ordered_json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

// A recorded or found element in words: "the button “Sign in”", "the link
// “Log in”", "the email field “E-mail”"; a record of another kind (a page's)
// as its JSON.
std::string ElementWords(const ordered_json& fingerprint) {
  if (!fingerprint.is_object() || !fingerprint.contains("tag")) return ToPromptJson(fingerprint);
  const std::string tag = TextOf(fingerprint, "tag");
  const std::string type = TextOf(fingerprint, "type");
  std::string noun = TextOf(fingerprint, "role");
  // An explicit role wins. Otherwise the tag picks the noun, so an input without a type reads
  // "input field" and an unknown tag is used as it stands.
  if (noun.empty()) {
    noun = tag == "a"          ? "link"
           : tag == "input"    ? (type.empty() ? "input" : type) + " field"
           : tag == "textarea" ? "text field"
           : tag == "select"   ? "list"
                               : tag;
  }
  std::string name;
  // The first non-empty value of text, label, name and id names the element; when all are empty,
  // the words end at the noun.
  for (const char* key : {"text", "label", "name", "id"}) {
    name = TextOf(fingerprint, key);
    if (!name.empty()) break;
  }
  return "the " + noun + (name.empty() ? "" : " “" + name + "”");
}

// What drifted, in words: why, what the recording expected and what the
// page showed instead.
std::string DriftWords(const StepDrift& step) {
  std::string words = step.why;
  if (!step.recorded.is_null()) words += "; recorded: " + ElementWords(step.recorded);
  if (!step.found.is_null()) words += "; found instead: " + ElementWords(step.found);
  return words;
}

}  // namespace

// A single failed step makes the badge failed even if other steps healed, and healed outranks a
// clean replay. The line reads e.g. "5 steps replayed, 1 healed, 0 failed; AI requests: 2 (saved
// 4); 3.2 s".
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
                       {"words", DriftWords(step)}});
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
