// The test executor: runs one test definition (a setup script, a start URL,
// natural-language steps, a validation condition) in an open page. For every
// step the AI chooses one action at a time, the controller performs it, the
// page is captured again and the AI judges whether the step is complete.
// Every action is recorded in its own numbered folder under steps/.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/controller.h"
#include "browser/quave_page.h"
#include "page/dom_node.h"
#include "page/page_data.h"
#include "support/errors.h"
#include "support/event_loop.h"
#include "support/json.h"
#include "support/log.h"

namespace vantrel {

inline constexpr int MAX_FAILURES = 3;

// The steps of a test and the values of their dollar placeholders.
struct Script {
  std::vector<std::string> steps;
  // Objects with `name` and `value` (other keys ignored), or none.
  std::optional<ordered_json> expected_test_input_parameters;

  // Raises Error when steps is not a list of strings or the parameters are
  // neither null nor a list of objects.
  static Script FromJson(const ordered_json& steps, const ordered_json& expected_test_input_parameters);
  // The steps with the placeholders filled in (lenient dollar templates).
  std::vector<std::string> ExpandedSteps() const;
};

struct TestDef {
  std::optional<Script> script;
  std::optional<std::string> url;
  std::optional<std::string> validation_conditions;
  std::optional<ordered_json> setup_script;  // {steps, expected_test_input_parameters}
};

struct TestResult {
  bool success = false;
  std::string reason;
  std::string summary;

  // {success, reason, summary}, in this order.
  ordered_json ToJson() const;
};

// Ends an execution; callers turn it into a failed TestResult.
class ExecError : public Error {
 public:
  ExecError(std::optional<int> step_num, std::optional<std::string> step_type, std::optional<int> action_num,
            const std::string& message);

  std::optional<int> step_num;
  std::optional<std::string> step_type;  // "setup", "test" or none
  std::optional<int> action_num;
};

// The failed result of an execution that raised: the error's text and
// "Setup script failed to execute -> step: <n or None>".
TestResult FailedResult(const ExecError& error);

// The record of one action (and of the initial snapshot).
struct Data {
  ordered_json action_convo;                  // the parsed action answer, or null
  std::optional<std::string> action_imgB64;   // PNG, base64
  std::optional<ActionResult> action_result;
  ordered_json ai_memory;                     // text or null
  std::optional<NodeMap> node_map;
  std::optional<PageData> page_data;
  ordered_json step_done_convo;               // the parsed step answer, or null

  static Data Create(PageData page_data, ordered_json ai_memory = "");

  // Writes <steps_dir>/<action_num>/ (page_data.json and screenshot.png,
  // action_screenshot.png, action_info.json). Each file is tried on its own;
  // false when any failed (each failure reported through the log).
  bool Save(const std::filesystem::path& steps_dir, int step_num, int action_num, const std::string& step_text,
            const std::string& step_type, Log& log) const;
};

// Runs test_def in page, recording into out_dir. Returns the TestResult or
// raises ExecError; failures of the browser, the capture or the AI client
// pass through unchanged.
Task<TestResult> Execute(const std::optional<std::filesystem::path>& out_dir, QuavePage_async& page,
                         const TestDef& test_def, int max_actions, int max_failures = MAX_FAILURES,
                         std::optional<std::string> custom_prompt = std::nullopt,
                         std::optional<std::string> global_prompt = std::nullopt, Log& log = Log::Silent());

}  // namespace vantrel
