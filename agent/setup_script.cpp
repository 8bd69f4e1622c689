/*
 * Obtains a setup script either by asking the AI to convert a free-text setup prompt or by loading
 * a JSON file, and accepts it only when "steps" and "expected_test_input_parameters" are lists.
 * Prepare picks the source. Convert sends the prompt built by SetupScriptPrompt through
 * RequestJson and hands the answer to AcceptAnswer, while LoadScriptFile reads the file. Both
 * paths reject an invalid script by logging it and throwing Error.
 */
#include "agent/setup_script.h"

#include <iostream>

#include "ai/request.h"
#include "support/errors.h"
#include "support/json_write.h"

namespace vantrel {
namespace {

bool IsList(const ordered_json& script, const char* key) {
  // contains is checked first because indexing a const JSON object with a missing key is not
  // allowed.
  return script.contains(key) && script[key].is_array();
}

ordered_json LoadScriptFile(const std::filesystem::path& path, Log& log) {
  std::error_code error;
  // The error_code overload stops a filesystem failure from throwing its own exception, so such a
  // failure is reported as a missing file.
  if (!std::filesystem::is_regular_file(path, error)) {
    throw Error("Setup script file does not exist or is not a file: " + path.string());
  }
  ordered_json script;
  try {
    script = ReadJsonFile(path);
  } catch (const std::exception&) {
    // Unreadable or unparseable JSON becomes null, so it ends in the invalid-script error that
    // names the path rather than in the parser's exception.
    script = nullptr;
  }
  if (!IsValidSetupScript(script)) {
    std::string message = "Setup script was loaded but not valid: " + path.string();
    log.OnError({.msg = message});
    throw Error(message);
  }
  return script;
}

// Checks the answer; raises when it is not a script.
ordered_json AcceptAnswer(const std::optional<ordered_json>& answer, Log& log) {
  if (answer && IsValidSetupScript(*answer)) return *answer;
  // A missing answer is shown as "null", both in the log and on standard output.
  std::string shown = answer ? answer->dump() : "null";
  log.OnError({.msg = "Conversion of setup prompt to AI script failed.",
               .msg_ai = "Response is not a dict: " + shown});
  std::cout << shown << std::endl;
  throw Error("Setup prompt conversion failed.");
}

}  // namespace

bool IsValidSetupScript(const ordered_json& script) {
  return script.is_object() && IsList(script, "steps") &&
         IsList(script, "expected_test_input_parameters");
}

Task<std::optional<ordered_json>> Convert(AiContext ai, std::optional<std::string> setup_prompt,
                                          std::optional<std::string> custom_prompt,
                                          std::optional<std::string> global_prompt, Log& log) {
  if (!setup_prompt) co_return std::nullopt;
  std::optional<ordered_json> answer;
  try {
    answer =
        co_await RequestJson(ai, SetupScriptPrompt(*setup_prompt, custom_prompt, global_prompt),
                             std::nullopt, std::nullopt, {.log = &log});
    co_return AcceptAnswer(answer, log);
  } catch (const std::exception&) {
    log.Write("Failed convert setup script to AI Test Format.");
    throw;
  }
}

Task<std::optional<ordered_json>> Prepare(AiContext ai, std::optional<std::string> prompt,
                                          std::optional<std::filesystem::path> file_path,
                                          std::optional<std::string> custom_prompt,
                                          std::optional<std::string> global_prompt, Log& log) {
  // The prompt takes precedence: when both are given, the file is not even checked.
  if (prompt) {
    ai.progress.Activity("converting the setup prompt");
    log.Write("Converting setup script.");
    auto script = co_await Convert(ai, std::move(prompt), std::move(custom_prompt),
                                   std::move(global_prompt), log);
    log.Write("Conversion complete.");
    co_return script;
  }
  if (file_path) {
    log.Write("Loading setup script.");
    ordered_json script = LoadScriptFile(*file_path, log);
    log.Write("Load complete.");
    co_return script;
  }
  co_return std::nullopt;
}

}  // namespace vantrel
