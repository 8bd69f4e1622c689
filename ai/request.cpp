#include "ai/request.h"

#include <cmath>
#include <random>

#include "ai/client.h"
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

std::mt19937_64& Random() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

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

  for (int retries = 0;;) {
    bool retry = false;
    std::optional<double> asked_wait;
    try {
      std::optional<std::string> answer =
          co_await client->CallAi(text_prompt, base64_image1, base64_image2);
      if (!options.as_json) {
        co_return answer ? std::optional<ordered_json>(*answer) : std::nullopt;
      }
      try {
        co_return ToJson(answer, log);
      } catch (const JsonError&) {
        client->CountRetry();
        retry = true;
      }
    } catch (const RetryCall& signal) {
      retry = true;
      asked_wait = signal.retry_after();
    } catch (const AuthenticationError&) {
      throw;  // no retry helps a refused key, and the command must stop
    } catch (const std::exception& failure) {
      if (options.should_raise) throw;
      log.OnError(
          {.msg = "Request failed to LLM.", .exp = &failure, .trace_info = TraceOf(failure)});
    }
    if (!retry || ++retries > options.num_retries) break;
    // The wait suspends this request only; its caller's slot stays held. A
    // wait the service asked for is honoured up to the back-off's longest.
    const double longest = std::pow(2.0, options.num_retries) + options.num_retries;
    co_await CurrentRetryWait()(asked_wait ? std::min(*asked_wait, longest)
                                           : RetryBackoffSeconds(retries));
  }
  client->CountExtractFailed();
  log.OnError({.msg = "Request failed to retrieve a valid JSON response."});
  co_return std::nullopt;
}

Task<std::optional<ordered_json>> RequestObject(std::string prompt,
                                                std::optional<std::string> base64_image, Log& log) {
  RequestOptions options;
  options.as_json = true;
  options.log = &log;
  std::optional<ordered_json> answer =
      co_await Request(std::move(prompt), std::move(base64_image), std::nullopt, options);
  if (!answer || !answer->is_object()) co_return std::nullopt;
  co_return answer;
}

}  // namespace vantrel
