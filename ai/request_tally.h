// How the AI requests of one phase ended. A phase whose product is the AI's
// answers counts each request's outcome here, so that it fails when every
// request failed instead of writing an empty result as if the page were
// fine, and says how many failed when only some did.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "support/log.h"

namespace vantrel {

// What the phase's requests are called in its messages.
struct RequestNoun {
  std::string singular;  // "audit"
  std::string plural;    // "audits"
};

class RequestTally {
 public:
  explicit RequestTally(RequestNoun noun) : noun_(std::move(noun)) {}

  void Succeeded() { ++total_; }
  // reason: why the request gave no usable answer; the first one is kept.
  void Failed(const std::string& reason);

  int total() const { return total_; }
  int failed() const { return failed_; }
  bool AllFailed() const { return total_ > 0 && failed_ == total_; }

  // Raises "all <n> <plural> failed: <first reason>" ("the <singular>
  // failed: ..." for a single request) when every counted request failed;
  // nothing counted or any success: returns.
  void RaiseWhenAllFailed() const;
  // Warns "WARNING: <k> of <n> <plural> failed; the first: <reason>" when
  // some but not all failed.
  void WarnWhenSomeFailed(Log& log) const;

 private:
  RequestNoun noun_;
  int total_ = 0;
  int failed_ = 0;
  std::optional<std::string> first_failure_;
};

}  // namespace vantrel
