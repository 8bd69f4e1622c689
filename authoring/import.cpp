/*
 * Converts test cases written in free form into TestCases through one AI request each.
 * ImportTestCase fills the template with the text and the prompts, and requires non-empty steps
 * and a string validation condition in the answer. It then normalises the identifier, key, text
 * fields, steps and data, and overlays the caller's metadata. Import runs one coroutine per text,
 * limited by a semaphore, and stores results by input index in a shared ImportBatch. It waits on a
 * timer that the last completion cancels.
 */
#include "authoring/import.h"

#include <boost/asio/redirect_error.hpp>
#include <exception>

#include "ai/request.h"
#include "authoring/case_ids.h"
#include "authoring/prompt_template.h"
#include "support/async_semaphore.h"
#include "support/errors.h"
#include "support/json_write.h"
#include "support/print.h"
#include "support/short_id.h"

namespace vantrel {
namespace {

constexpr const char* INVALID_ANSWER = "AI failed to generate a valid test case.";

constexpr const char* TEXT_KEYS[] = {"test_case_name",   "overall_description", "priority_reason",
                                     "if_fails_why_fix", "probable_impact",     "probable_cause",
                                     "route_to_engineer"};

bool IsEmptyValue(const ordered_json& value) {
  // Null and empty strings, arrays and objects count as empty; 0 and false do not.
  return value.is_null() ||
         ((value.is_string() || value.is_array() || value.is_object()) && value.empty());
}

bool IsUsableAnswer(const std::optional<ordered_json>& answer) {
  if (!answer || !answer->is_object()) return false;
  auto steps = answer->find("test_steps");
  auto conditions = answer->find("validation_conditions");
  return steps != answer->end() && steps->is_array() && !steps->empty() &&
         conditions != answer->end() && conditions->is_string();
}

// One conversion's slot in the batch; the batch ends when all are settled.
struct ImportBatch {
  explicit ImportBatch(std::size_t count, Log& log)
      : results(count), progress(&log, static_cast<int>(count)) {}
  std::vector<std::optional<TestCase>> results;
  std::exception_ptr failure;
  CountingPrint progress;
  std::size_t remaining = 0;
};

}  // namespace

std::string ImportText(const ordered_json& element) {
  return element.is_string() ? element.get<std::string>() : ToPromptJson(element);
}

Task<TestCase> ImportTestCase(std::string prompt_template, std::string test_case_text,
                              const ImportOptions& options, Log& log) {
  if (test_case_text.empty()) throw Error("Invalid test case text provided for import.");
  const std::string prompt = FillPromptTemplate(
      prompt_template, {{"USER_TC_TEXT", test_case_text},
                        {"FINAL_GLOBAL_PROMPT", options.global_prompt.value_or("")},
                        {"FINAL_CUSTOM_PROMPT", options.custom_prompt.value_or("")}});
  std::optional<ordered_json> answer =
      co_await RequestJson(options.ai, prompt, std::nullopt, std::nullopt,
                           {.log = &log, .required_keys = {"test_steps", "validation_conditions"}});
  if (!IsUsableAnswer(answer)) throw Error(INVALID_ANSWER);
  TestCase test_case;
  FromJson(*answer, test_case, JsonPath("answer"));

  ordered_json data = test_case.Field("data");
  // Missing or empty data becomes {}. Data that is still not an object, or whose
  // expected_test_input_parameters is not an object, rejects the answer with its JSON attached.
  if (IsEmptyValue(data)) data = ordered_json::object();
  if (!data.is_object() || (data.contains("expected_test_input_parameters") &&
                            !data["expected_test_input_parameters"].is_object())) {
    throw Error(std::string(INVALID_ANSWER) + "\nResponse " + ToPromptJson(*answer));
  }

  // A fresh TestCaseIds per case only normalises the identifier; equal identifiers from different
  // texts in one batch get no suffix.
  TestCaseIds().Assign(test_case);
  test_case.Set("key", NewShortId());
  for (const char* key : TEXT_KEYS) {
    if (IsEmptyValue(test_case.Field(key))) test_case.Set(key, "");
  }
  // The worker reads steps as text: a step the AI wrote as an object is kept
  // as its JSON text rather than stopping the batch later.
  ordered_json steps = ordered_json::array();
  for (const auto& step : test_case.Field("test_steps")) steps.push_back(ImportText(step));
  test_case.Set("test_steps", std::move(steps));
  test_case.Set("data", std::move(data));
  // Metadata is applied last, so its keys replace whatever the AI set for them.
  if (options.metadata.is_object()) {
    for (const auto& [key, value] : options.metadata.items()) test_case.Set(key, value);
  }
  co_return test_case;
}

Task<std::vector<TestCase>> Import(std::filesystem::path prompt_path,
                                   std::vector<std::string> test_cases_text, ImportOptions options,
                                   Log& log) {
  const std::string prompt_template = ReadPromptTemplate(prompt_path);
  // The template is read even when the list is empty.
  if (test_cases_text.empty()) co_return std::vector<TestCase>{};

  auto executor = co_await asio::this_coro::executor;
  AsyncSemaphore slots(MAX_IMPORTS_IN_FLIGHT);
  ImportBatch batch(test_cases_text.size(), log);
  batch.progress.ShowOn(options.ai.progress, "imports");
  batch.remaining = test_cases_text.size();
  // Expiring at the maximum time point, the timer never fires by itself. Only the cancel in the
  // last completion handler wakes the wait, and redirect_error turns that abort into woken instead
  // of an exception.
  asio::steady_timer all_done(executor, asio::steady_timer::time_point::max());

  // Captures locals by reference. This holds because Import does not pass all_done until every
  // spawned coroutine has finished.
  auto convert = [&](std::size_t index) -> Task<void> {
    auto permit = co_await slots.Acquire();
    // Checked after the permit is granted, so a conversion that waited for a slot is never sent
    // once any other one has failed.
    if (batch.failure) co_return;  // an earlier conversion failed: never sent
    try {
      TestCase test_case =
          co_await ImportTestCase(prompt_template, test_cases_text[index], options, log);
      // A request that finishes after a failure is discarded and not counted in the progress
      // lines.
      if (batch.failure) co_return;
      batch.results[index] = std::move(test_case);
      batch.progress("success");
    } catch (...) {
      if (!batch.failure) batch.failure = std::current_exception();
    }
  };
  for (std::size_t i = 0; i < test_cases_text.size(); ++i) {
    asio::co_spawn(executor, convert(i), [&](std::exception_ptr error) {
      // Exceptions that escape convert, such as one from Acquire, also end up here; only the first
      // failure is kept.
      if (error && !batch.failure) batch.failure = error;
      // The handler runs once for every spawned conversion, whether it succeeded, failed or
      // returned early, so the count reaches zero exactly once.
      if (--batch.remaining == 0) all_done.cancel();
    });
  }
  boost::system::error_code woken;  // the wake-up is the cancelled timer
  co_await all_done.async_wait(asio::redirect_error(asio::use_awaitable, woken));
  if (batch.failure) std::rethrow_exception(batch.failure);
  std::vector<TestCase> results;
  results.reserve(batch.results.size());
  // With no failure recorded, every conversion stored its result, so each slot holds a value.
  for (auto& result : batch.results) results.push_back(std::move(*result));
  co_return results;
}

}  // namespace vantrel
