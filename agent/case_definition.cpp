/*
 * Turns a script's JSON into a Script, which holds its steps and a name-to-text map of input
 * parameters, and substitutes those parameters into the steps on request. It also builds the
 * execution errors and the failed test result. FromJson checks the shapes and throws Error on bad
 * input, while ParameterValues quietly drops entries it cannot use. ExpandedSteps applies
 * Substitute to each step and returns copies, so the stored steps keep their placeholders.
 */
#include "agent/case_definition.h"

#include <map>
#include <utility>

#include "support/json_write.h"

namespace vantrel {
namespace {

bool IsPlaceholderStart(char c) {
  // A name must start with an ASCII letter or an underscore, so "$5" is never a placeholder and
  // stays as written.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsPlaceholderChar(char c) { return IsPlaceholderStart(c) || (c >= '0' && c <= '9'); }

// A placeholder value as text: texts as they are, other values as prompt JSON.
std::string ParameterText(const ordered_json& value) {
  return value.is_string() ? value.get<std::string>() : ToPromptJson(value);
}

}  // namespace

// Returns an empty map for anything but an array. Entries without a non-empty string name, and
// entries whose value is absent or null, are skipped. A later entry with the same name overwrites
// an earlier one.
std::map<std::string, std::string> ParameterValues(const ordered_json& parameters) {
  std::map<std::string, std::string> collected;
  if (!parameters.is_array()) return collected;
  for (const auto& entry : parameters) {
    const auto name = entry.find("name");
    const auto value = entry.find("value");
    if (name == entry.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
      continue;
    if (value == entry.end() || value->is_null()) continue;
    collected[name->get<std::string>()] = ParameterText(*value);
  }
  return collected;
}

namespace {

// "$name" and "${name}" of collected names are replaced and "$$" becomes
// "$"; everything else stays as written.
std::string Substitute(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // A lone '$' at the very end is copied as it is.
    if (text[i] != '$' || i + 1 == text.size()) {
      out += text[i++];
      continue;
    }
    if (text[i + 1] == '$') {
      out += '$';
      i += 2;
      continue;
    }
    const bool braced = text[i + 1] == '{';
    const std::size_t name_start = i + (braced ? 2 : 1);
    std::size_t name_end = name_start;
    if (name_end < text.size() && IsPlaceholderStart(text[name_end])) {
      while (name_end < text.size() && IsPlaceholderChar(text[name_end])) ++name_end;
    }
    const bool closed = !braced || (name_end < text.size() && text[name_end] == '}');
    // Given {"user": "ann"}, "$user!" becomes "ann!" and "${user}x" becomes "annx". "$users" stays
    // as written because the name read is "users", and an unclosed "${user" stays as well.
    const auto value = name_end > name_start && closed
                           ? values.find(text.substr(name_start, name_end - name_start))
                           : values.end();
    if (value == values.end()) {
      // When nothing matches, only the '$' is copied and scanning resumes at the next character.
      out += text[i++];
      continue;
    }
    out += value->second;
    // The braced form also skips its closing brace.
    i = name_end + (braced ? 1 : 0);
  }
  return out;
}

}  // namespace

Script Script::FromJson(const ordered_json& steps,
                        const ordered_json& expected_test_input_parameters) {
  // Any element that is not a string aborts the parse with an Error that shows the element.
  if (!steps.is_array()) throw Error("Script steps must be a list of strings.");
  Script script;
  for (const auto& step : steps) {
    if (!step.is_string())
      throw Error("Script steps must be a list of strings; found: " + ToPromptJson(step));
    script.steps.push_back(step.get<std::string>());
  }
  // Null means the script has no parameters. Otherwise every entry must be an object before any
  // value is collected.
  if (!expected_test_input_parameters.is_null()) {
    if (!expected_test_input_parameters.is_array()) {
      throw Error("Script input parameters must be a list of objects.");
    }
    for (const auto& entry : expected_test_input_parameters) {
      if (!entry.is_object()) {
        throw Error("Script input parameters must be a list of objects; found: " +
                    ToPromptJson(entry));
      }
    }
    script.parameters = ParameterValues(expected_test_input_parameters);
  }
  return script;
}

std::vector<std::string> Script::ExpandedSteps() const {
  // Without parameters the steps come back as stored, so a "$$" in them is not collapsed to "$".
  if (parameters.empty()) return steps;
  std::vector<std::string> expanded;
  expanded.reserve(steps.size());
  for (const auto& step : steps) expanded.push_back(Substitute(step, parameters));
  return expanded;
}

ExecutionError::ExecutionError(std::optional<int> step_num, std::optional<std::string> step_type,
                               std::optional<int> action_num, const std::string& message)
    : Error(message), step_num(step_num), step_type(std::move(step_type)), action_num(action_num) {}

AiUnavailableError::AiUnavailableError(int step_num, std::string step_type, int action_num,
                                       const std::string& why)
    : ExecutionError(step_num, std::move(step_type), action_num,
                     "The test could not run: " + why + (why.ends_with('.') ? "" : ".")) {}

TestResult FailedResult(const ExecutionError& error) {
  // Any step type other than "test", including an absent one, is reported as "Setup script". A
  // failure at step 3 of a test reads "Test failed to execute -> step: 3", and a missing step
  // number prints "None". The error field is set only for an AiUnavailableError.
  const bool test_step = error.step_type == "test";
  return {.success = false,
          .reason = error.what(),
          .summary = std::string(test_step ? "Test" : "Setup script") +
                     " failed to execute -> step: " +
                     (error.step_num ? std::to_string(*error.step_num) : std::string("None")),
          .error = dynamic_cast<const AiUnavailableError*>(&error)
                       ? std::optional<std::string>(AI_UNAVAILABLE_ERROR)
                       : std::nullopt};
}

}  // namespace vantrel
