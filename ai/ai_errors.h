// The failures of an AI call, for the code that catches them without
// needing the client: a passing condition to retry, a stop of every further
// request (a refused key or model), and any other failed call.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/errors.h"

namespace vantrel {

// Raised by a call when the service signals a passing condition (rate limit,
// overload, a time-out); code is the service's status, 0 for an unreadable
// JSON answer or a time-out. retry_after is the wait the service asked for;
// words the service's own account of the answer (empty without one).
class RetryCall : public Error {
 public:
  explicit RetryCall(int code, std::optional<std::chrono::milliseconds> retry_after = std::nullopt,
                     std::string words = {});
  int code() const { return code_; }
  std::optional<std::chrono::milliseconds> retry_after() const { return retry_after_; }
  const std::string& words() const { return words_; }

 private:
  int code_;
  std::optional<std::chrono::milliseconds> retry_after_;
  std::string words_;
};

// A failure after which the command sends no further AI request. Callers
// that turn failures into results (a skipped audit, a failed action) pass
// it on, so that the command stops with it.
class CommandStopped : public Error {
 public:
  using Error::Error;
};

// The model the command was to use is not offered by the service, and no
// replacement could be chosen: the message names the model, where it came
// from and (on a second line) the models the service lists.
class ModelRefused : public CommandStopped {
 public:
  using CommandStopped::CommandStopped;
};

// The service refused the credentials (401, 403, or its own equivalent). No
// retry can help: the command stops. The message names the service and where
// the key came from, never the key.
class AuthenticationError : public CommandStopped {
 public:
  using CommandStopped::CommandStopped;
};

// A call that failed for another reason than the service's passing trouble
// or a refused key; cause() is the underlying failure's text (no secret: the
// service's error texts are scrubbed of the key). whole_cause() is the
// same text with the service's words uncut, for the log file.
class CallError : public Error {
 public:
  explicit CallError(std::string cause, std::string whole_cause = {});
  const std::string& cause() const { return cause_; }
  const std::string& whole_cause() const { return whole_cause_.empty() ? cause_ : whole_cause_; }

 private:
  std::string cause_;
  std::string whole_cause_;
};

}  // namespace vantrel
