// The test executor: runs one test definition (a setup script, a start URL,
// natural-language steps, a validation condition) in an open page. For every
// step the AI chooses one action at a time, the controller performs it, the
// page is captured again and the AI judges whether the step is complete.
// Every action is recorded in its own numbered folder under steps/.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "agent/action_record.h"
#include "agent/case_definition.h"
#include "agent/replay_recording.h"
#include "ai/ai_context.h"
#include "browser/page_session.h"
#include "support/log.h"
#include "support/task.h"

namespace vantrel {

inline constexpr int MAX_FAILURES = 3;

struct ExecuteOptions {
  std::optional<std::filesystem::path> out_dir;  // none or empty raises ExecutionError
  int max_actions = 0;                           // each caller sets its own budget
  int max_failures = MAX_FAILURES;
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
  // Replayed where the page still matches it; the agent takes over each
  // step that drifted. What the replay found goes to out_dir/drift.json.
  const Recording* replay = nullptr;
  AiContext ai;
};

// Runs test_def in page, recording into options.out_dir (with
// options.replay, replaying it first step by step). Returns the
// TestResult or raises ExecutionError; failures of the browser, the capture
// or the AI client pass through unchanged.
Task<TestResult> Execute(PageSession& page, const TestDefinition& test_def, ExecuteOptions options,
                         Log& log = Log::Silent());

}  // namespace vantrel
