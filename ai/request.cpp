#include "ai/request.h"

#include <cmath>
#include <random>

#include "ai/client.h"
#include "ai/usage_ledger.h"
#include "support/command_progress.h"
#include "support/json_repair.h"

namespace vantrel {
namespace {

Task<void> TimerWait(double seconds) {
  co_await SleepFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds)));
}

RetryWait& CurrentRetryWait() {
  static RetryWait wait = TimerWait;
  return wait;
}

// How the progress display names a wait: status 0 is a time-out (an
// unreadable answer is told apart by its caller).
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

double RetryBackoffSeconds(int n) {
  std::uniform_real_distribution<double> jitter(-n, n);
  return std::pow(2.0, n) + jitter(Random());
}

RetryWait SetRetryWait(RetryWait wait) {
  RetryWait previous = std::move(CurrentRetryWait());
  CurrentRetryWait() = wait ? std::move(wait) : RetryWait(TimerWait);
  return previous;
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

Task<std::optional<ordered_json>> Request(std::optional<std::string> text_prompt,
                                          std::optional<std::string> base64_image1,
                                          std::optional<std::string> base64_image2,
                                          RequestOptions options) {
  if (options.num_retries < 1) {
    throw Error("Invalid number of retries provided for Request: " +
                std::to_string(options.num_retries));
  }
  Client* client = GetClient();
  if (client == nullptr) throw Error("AI Engine client not initialized.");
  Log& log = options.log != nullptr ? *options.log : Log::Silent();

  // Spend is counted here, once per request and attempt, under the phase in
  // which the request started; the budget is checked before every attempt.
  UsageLedger& ledger = TheUsageLedger();
  ledger.CheckBudget();
  UsageCounts& counts = ledger.CountsFor(client->model_name());
  ++counts.requests;
  FailedUnlessAnswered outcome(counts);

  std::string last_failure;
  int retries = 0;
  for (;;) {
    if (retries > 0) {
      ledger.CheckBudget();
      ++counts.retries;
    }
    bool retry = false;
    std::optional<double> asked_wait;
    RetryReason reason = RetryReason::kUnreadableAnswer;
    int status = 0;
    try {
      ProviderAnswer reply =
          co_await client->CallAiWithUsage(text_prompt, base64_image1, base64_image2);
      CountAnswerTokens(counts, reply.usage,
                        {.prompt_chars = text_prompt ? text_prompt->size() : 0,
                         .images = (base64_image1 ? 1 : 0) + (base64_image2 ? 1 : 0),
                         .answer_chars = reply.text ? reply.text->size() : 0});
      std::optional<std::string>& answer = reply.text;
      // An empty answer, or an error status the service's client turns into none.
      if (!answer) Explain(options, "the AI service gave no answer");
      if (!options.as_json) {
        if (answer) outcome.Answered();
        co_return answer ? std::optional<ordered_json>(*answer) : std::nullopt;
      }
      try {
        std::optional<ordered_json> value = ToJson(answer, log);
        std::optional<std::string> missing =
            value ? MissingKeys(*value, options.required_keys) : std::nullopt;
        if (!missing) {
          if (value) outcome.Answered();
          co_return value;
        }
        client->CountRetry();
        retry = true;
        last_failure = std::move(*missing);
      } catch (const JsonError&) {
        client->CountRetry();
        retry = true;
        last_failure = "an answer that is not JSON";
      }
    } catch (const RetryCall& signal) {
      retry = true;
      asked_wait = signal.retry_after();
      last_failure = AttemptFailure(signal);
      status = signal.code();
      reason = ReasonOf(status);
    } catch (const CommandStopped&) {
      throw;  // no retry helps a refused key, and the command must stop
    } catch (const CallError& failure) {
      if (options.should_raise) throw;
      log.OnError(
          {.msg = "Request failed to LLM.", .exp = &failure, .trace_info = TraceOf(failure)});
      last_failure = failure.cause();
    } catch (const std::exception& failure) {
      if (options.should_raise) throw;
      log.OnError(
          {.msg = "Request failed to LLM.", .exp = &failure, .trace_info = TraceOf(failure)});
      last_failure = failure.what();
    }
    if (!retry) break;
    if (++retries > options.num_retries) {
      last_failure = "no usable answer in " + std::to_string(retries) +
                     " attempts (the last: " + last_failure + ")";
      break;
    }
    // The wait suspends this request only; its caller's slot stays held. A
    // wait the service asked for is honoured up to the back-off's longest.
    const double longest = std::pow(2.0, options.num_retries) + options.num_retries;
    const double wait = asked_wait ? std::min(*asked_wait, longest) : RetryBackoffSeconds(retries);
    ShownRetryWait shown(CurrentProgress(), {.reason = reason,
                                             .status = status,
                                             .retry = retries,
                                             .max_retries = options.num_retries,
                                             .seconds = wait});
    co_await CurrentRetryWait()(wait);
  }
  client->CountExtractFailed();
  log.OnError({.msg = "Request failed to retrieve a valid JSON response."});
  Explain(options, std::move(last_failure));
  co_return std::nullopt;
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

Task<std::optional<ordered_json>> RequestObject(std::string prompt,
                                                std::optional<std::string> base64_image,
                                                RequestOptions options) {
  options.as_json = true;
  std::string* failure = options.failure;
  std::optional<ordered_json> answer = co_await Request(std::move(prompt), std::move(base64_image),
                                                        std::nullopt, std::move(options));
  if (!answer || !answer->is_object()) {
    if (answer && failure != nullptr) *failure = "the answer is not a JSON object";
    co_return std::nullopt;
  }
  co_return answer;
}

}  // namespace vantrel
