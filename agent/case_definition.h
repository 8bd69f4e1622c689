// What the executor runs and what it answers: the steps of a test with
// their placeholder values, the test definition, the result (a record of
// its own), and the error that ends an execution.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/test_result.h"
#include "support/errors.h"
#include "support/json.h"

namespace vantrel {

// The steps of a test and the values of their dollar placeholders.
struct Script {
  std::vector<std::string> steps;
  // Placeholder names to their texts (ParameterValues of the test's list).
  std::map<std::string, std::string> parameters;

  // Raises Error when steps is not a list of strings or the parameters are
  // neither null nor a list of objects.
  static Script FromJson(const ordered_json& steps,
                         const ordered_json& expected_test_input_parameters);
  // The steps with the placeholders filled in (lenient dollar templates).
  std::vector<std::string> ExpandedSteps() const;
};

// Placeholder names to their texts, from a list of {name, value} objects:
// entries with a non-empty name and a value; later entries win. None for a
// value that is no list.
std::map<std::string, std::string> ParameterValues(const ordered_json& parameters);

struct TestDefinition {
  std::optional<Script> script;
  std::optional<std::string> url;
  std::optional<std::string> validation_conditions;
  std::optional<ordered_json> setup_script;  // {steps, expected_test_input_parameters}
};

// Ends an execution; callers turn it into a failed TestResult.
class ExecutionError : public Error {
 public:
  ExecutionError(std::optional<int> step_num, std::optional<std::string> step_type,
                 std::optional<int> action_num, const std::string& message);

  std::optional<int> step_num;
  std::optional<std::string> step_type;  // "setup", "test" or none
  std::optional<int> action_num;
};

// The AI service gave no answer to the step loop (the request layer had
// retried already): the test could not run.
class AiUnavailableError : public ExecutionError {
 public:
  AiUnavailableError(int step_num, std::string step_type, int action_num, const std::string& why);
};

// The failed result of an execution that raised: the error's text and
// "Setup script failed to execute -> step: <n or None>" ("Test failed to
// execute" for a step of the test itself); error is AI_UNAVAILABLE_ERROR for
// an AiUnavailableError.
TestResult FailedResult(const ExecutionError& error);

}  // namespace vantrel
