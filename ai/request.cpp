#include "ai/request.h"

#include <cmath>
#include <random>

#include "ai/client.h"
#include "ai/retry_clock.h"
#include "ai/usage_ledger.h"
#include "support/json_repair.h"

namespace vantrel {
namespace {

// How the progress display names a wait: status 0 is a time-out.
RetryReason ReasonOf(int status) {
  if (status == 429 || status == 529) return RetryReason::kRateLimited;
  if (status == 0) return RetryReason::kTimedOut;
  return RetryReason::kServiceError;
}

std::mt19937_64& Random() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

// Why one attempt gave no usable answer, for the reason of a request that
// gives up.
std::string AttemptFailure(const RetryCall& signal) {
  if (!signal.words().empty()) return signal.words();
  return signal.code() > 0 ? "error " + std::to_string(signal.code()) : "no answer in time";
}

void Explain(const RequestOptions& options, std::string reason) {
  if (options.failure != nullptr) *options.failure = std::move(reason);
}

// Counts the request as failed in the ledger on every way out but an answer.
class FailedUnlessAnswered {
 public:
  explicit FailedUnlessAnswered(UsageCounts& counts) : counts_(counts) {}
  ~FailedUnlessAnswered() {
    if (!answered_) ++counts_.failed_requests;
  }
  FailedUnlessAnswered(const FailedUnlessAnswered&) = delete;
  FailedUnlessAnswered& operator=(const FailedUnlessAnswered&) = delete;
  void Answered() { answered_ = true; }

 private:
  UsageCounts& counts_;
  bool answered_ = false;
};

}  // namespace

JsonError::JsonError() : Error("Failed to parse or repair JSON string.") {}

std::chrono::milliseconds RetryBackoff(int n) {
  std::uniform_real_distribution<double> jitter(-n, n);
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(std::pow(2.0, n) + jitter(Random())));
}

std::optional<ordered_json> ToJson(const std::optional<std::string>& content, Log& log) {
  if (!content || content->empty()) return std::nullopt;
  try {
    return RepairJson(*content);
  } catch (const JsonRepairError&) {
    log.OnError({.msg = "Failed to clean JSON response."});
    log.OnError({.msg = "Raw response:\n" + *content + "\n"});
    throw JsonError();
  }
}

namespace {

// What the caller asked the answer for.
enum class AnswerForm { kText, kJson };

// How one attempt ended: with the request's result, or with a failure that
// is retried (retry) or ends the request (neither).
struct AttemptOutcome {
  bool done = false;
  std::optional<ordered_json> result;
  bool retry = false;
  // Why the attempt gave no usable answer, for the reason of a request that
  // gives up.
  std::string failure;
  // What the progress display says of the wait; the service's own wait.
  RetryNotice notice;
  std::optional<std::chrono::milliseconds> asked_wait;
  // An unreadable answer is no failure of the transport: waiting does not
  // mend it, so it is asked again at once.
  bool at_once = false;
};

AttemptOutcome Finished(std::optional<ordered_json> result) {
  return {.done = true, .result = std::move(result)};
}

AttemptOutcome Retried(std::string failure) {
  return {.retry = true, .failure = std::move(failure)};
}

AttemptOutcome AskedAgain(std::string failure) {
  return {.retry = true, .failure = std::move(failure), .at_once = true};
}

// The answer read as the caller asked: its text, or its JSON value holding
// the required keys. An unreadable or incomplete JSON answer is retried.
AttemptOutcome ReadAnswer(std::optional<std::string> answer, AnswerForm form,
                          const RequestOptions& options, Client& client, Log& log) {
  // An empty answer, or an error status the service's client turns into none.
  if (!answer) Explain(options, "the AI service gave no answer");
  if (form == AnswerForm::kText) {
    return Finished(answer ? std::optional<ordered_json>(std::move(*answer)) : std::nullopt);
  }
  try {
    std::optional<ordered_json> value = ToJson(answer, log);
    std::optional<std::string> missing =
        value ? MissingKeys(*value, options.required_keys) : std::nullopt;
    if (!missing) return Finished(std::move(value));
    client.CountRetry();
    return AskedAgain(std::move(*missing));
  } catch (const JsonError&) {
    client.CountRetry();
    return AskedAgain("an answer that is not JSON");
  }
}

// A failed call that is not retried (and not passed on): logged.
AttemptOutcome Failed(const std::exception& failure, std::string cause, Log& log) {
  log.OnError({.msg = "Request failed to LLM.", .exp = &failure, .trace_info = TraceOf(failure)});
  return {.failure = std::move(cause)};
}

// One call of the service and the reading of its answer; its tokens are
// counted in counts.
Task<AttemptOutcome> Attempt(Client& client, const AiPrompt& prompt, AnswerForm form,
                             const RequestOptions& options, UsageCounts& counts, Log& log) {
  try {
    ProviderAnswer reply = co_await client.Call(prompt);
    CountAnswerTokens(counts, reply.usage,
                      {.prompt_chars = prompt.text ? prompt.text->size() : 0,
                       .images = static_cast<int>(prompt.pictures.size()),
                       .answer_chars = reply.text ? reply.text->size() : 0});
    co_return ReadAnswer(std::move(reply.text), form, options, client, log);
  } catch (const RetryCall& signal) {
    AttemptOutcome outcome = Retried(AttemptFailure(signal));
    outcome.notice = {.reason = ReasonOf(signal.code()), .status = signal.code()};
    outcome.asked_wait = signal.retry_after();
    co_return outcome;
  } catch (const CommandStopped&) {
    throw;  // no retry helps a refused key, and the command must stop
  } catch (const CallError& failure) {
    if (options.should_raise) throw;
    if (failure.whole_cause() != failure.cause()) log.Record(failure.whole_cause());
    co_return Failed(failure, failure.cause(), log);
  } catch (const std::exception& failure) {
    if (options.should_raise) throw;
    co_return Failed(failure, failure.what(), log);
  }
}

// The back-off before retry number `retry`. The wait suspends this request
// only; its caller's slot stays held. A wait the service asked for is
// honoured up to the back-off's longest.
Task<void> WaitToRetry(const AiContext& ai, RetryNotice notice,
                       std::optional<std::chrono::milliseconds> asked_wait, int retry,
                       int max_retries) {
  const std::chrono::milliseconds longest =
      std::chrono::seconds((1LL << max_retries) + max_retries);
  const std::chrono::milliseconds wait =
      asked_wait ? std::min(*asked_wait, longest) : RetryBackoff(retry);
  notice.retry = retry;
  notice.max_retries = max_retries;
  notice.wait = wait;
  ShownRetryWait shown(ai.progress, notice);
  co_await ai.retry_clock.Wait(wait);
}

// The request: its attempts, with the back-off between them, until one
// gives the answer in form or the request gives up.
Task<std::optional<ordered_json>> Ask(AiContext ai, std::optional<std::string> text_prompt,
                                      std::optional<std::string> base64_image1,
                                      std::optional<std::string> base64_image2,
                                      RequestOptions options, AnswerForm form) {
  if (options.num_retries < 1) {
    throw Error("Invalid number of retries provided for Request: " +
                std::to_string(options.num_retries));
  }
  Client& client = ai.client;
  Log& log = options.log != nullptr ? *options.log : Log::Silent();
  AiPrompt prompt{std::move(text_prompt), {}};
  for (auto* picture : {&base64_image1, &base64_image2})
    if (*picture) prompt.pictures.push_back(std::move(**picture));

  // Spend is counted here, once per request and attempt, under the phase in
  // which the request started; the budget is checked before every attempt.
  Progress& progress = ai.progress;
  UsageLedger& ledger = ai.ledger;
  ledger.CheckBudget(progress);
  UsageCounts& counts = ledger.CountsFor(client.model_name(), progress);
  ++counts.requests;
  FailedUnlessAnswered outcome(counts);

  for (int retries = 0;;) {
    if (retries > 0) {
      ledger.CheckBudget(progress);
      ++counts.retries;
    }
    AttemptOutcome attempt = co_await Attempt(client, prompt, form, options, counts, log);
    if (attempt.done) {
      if (attempt.result) outcome.Answered();
      co_return std::move(attempt.result);
    }
    std::string last_failure = std::move(attempt.failure);
    if (attempt.retry && ++retries > options.num_retries) {
      last_failure = "no usable answer in " + std::to_string(retries) +
                     " attempts (the last: " + last_failure + ")";
    } else if (attempt.retry) {
      if (!attempt.at_once)
        co_await WaitToRetry(ai, attempt.notice, attempt.asked_wait, retries, options.num_retries);
      continue;
    }
    client.CountExtractFailed();
    log.OnError({.msg = "Request failed to retrieve a valid JSON response."});
    Explain(options, std::move(last_failure));
    co_return std::nullopt;
  }
}

}  // namespace

Task<std::optional<ordered_json>> RequestJson(AiContext ai, std::optional<std::string> text_prompt,
                                              std::optional<std::string> base64_image1,
                                              std::optional<std::string> base64_image2,
                                              RequestOptions options) {
  co_return co_await Ask(ai, std::move(text_prompt), std::move(base64_image1),
                         std::move(base64_image2), std::move(options), AnswerForm::kJson);
}

Task<std::optional<std::string>> RequestText(AiContext ai, std::optional<std::string> text_prompt,
                                             std::optional<std::string> base64_image1,
                                             std::optional<std::string> base64_image2,
                                             RequestOptions options) {
  std::optional<ordered_json> answer =
      co_await Ask(ai, std::move(text_prompt), std::move(base64_image1), std::move(base64_image2),
                   std::move(options), AnswerForm::kText);
  if (!answer) co_return std::nullopt;
  co_return answer->get<std::string>();
}

std::optional<std::string> MissingKeys(const ordered_json& value,
                                       const std::vector<std::string>& required_keys) {
  if (required_keys.empty()) return std::nullopt;
  if (value.is_array() && value.empty()) return std::nullopt;
  const ordered_json& checked = value.is_array() ? value.front() : value;
  if (!checked.is_object()) {
    const std::string wanted = "an object with \"" + required_keys.front() + "\"";
    return value.is_array()
               ? "a list of " + std::string(checked.type_name()) + " values instead of " + wanted
               : "a JSON " + std::string(checked.type_name()) + " instead of " + wanted;
  }
  for (const std::string& key : required_keys) {
    auto found = checked.find(key);
    if (found == checked.end() || found->is_null()) {
      return "an answer without \"" + key + "\"";
    }
  }
  return std::nullopt;
}

Task<std::optional<ordered_json>> RequestObject(AiContext ai, std::string prompt,
                                                std::optional<std::string> base64_image,
                                                RequestOptions options) {
  std::string* failure = options.failure;
  std::optional<ordered_json> answer = co_await RequestJson(
      ai, std::move(prompt), std::move(base64_image), std::nullopt, std::move(options));
  if (!answer || !answer->is_object()) {
    if (answer && failure != nullptr) *failure = "the answer is not a JSON object";
    co_return std::nullopt;
  }
  co_return answer;
}

}  // namespace vantrel
