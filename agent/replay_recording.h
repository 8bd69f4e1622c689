// The replay script of an executed test: per step the actions that were
// taken, each with the fingerprint of the element it addressed and of the
// page before and after it, and the test's result. It is built from the
// step folders a run leaves (so any earlier run can be replayed) and stored
// beside them. Values that came from the test's parameters, and the test's
// URL, are stored as references to them, never as the values themselves.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "agent/case_definition.h"
#include "agent/replay_fingerprint.h"
#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

inline constexpr const char* REPLAY_SCRIPT_FILE = "replay.json";
// Raised whenever what a recording holds changes its meaning.
inline constexpr int REPLAY_FORMAT = 1;

struct RecordedAction {
  std::string name;
  ordered_json params;  // without the element index; values may be references
  std::optional<ElementFingerprint> target;
  PageFingerprint before;
  PageFingerprint after;
  std::string status;
};

struct RecordedStep {
  std::string text;  // with parameter values as references
  std::string summary;
  std::vector<RecordedAction> actions;
};

struct Recording {
  std::string test_case_id;
  std::vector<RecordedStep> steps;
  TestResult result;
  // The page the recorded validation judged; none in a recording made
  // before it was kept, whose validation the model judges again.
  std::optional<ValidatedPage> validated_page;

  // With the program version, the format and a checksum of the steps.
  ordered_json ToJson() const;
  // Raises Error saying what is wrong: another version or format, a
  // missing or mistyped key, a step without actions, a checksum that no
  // longer matches.
  static Recording FromJson(const ordered_json& json);
};

// Why recording cannot stand for a test of step_count steps (it records
// fewer: what it lacks was never checked); none when it can.
std::optional<std::string> WhyNotReplayable(const Recording& recording, std::size_t step_count);

// What a test's values are referred to by: its URL and its parameters.
struct TestValues {
  std::string url;
  std::map<std::string, std::string> parameters;
};

// The parameters of the test and of its setup script.
TestValues ValuesOf(const TestDefinition& test_def);

// Whether url lies on the origin of the test's URL: the only one a replayed
// action may act on or go to.
bool OnTestOrigin(const std::string& url, const TestValues& values);

// text with the test's URL and each parameter value (the longest first)
// replaced by a reference to it.
std::string WithReferences(const std::string& text, const TestValues& values);

// params with references resolved against values; none when one refers to
// a value the test lacks.
std::optional<ordered_json> ResolvedParams(const ordered_json& params, const TestValues& values);

// The recording of the test whose results are in test_dir (its steps
// folders and results.json). Raises Error when they cannot be read.
Recording RecordingOf(const std::filesystem::path& test_dir, const std::string& test_case_id,
                      const TestValues& values);

}  // namespace vantrel
