/*
 * Counts how a phase's requests ended and turns the count into one error when every request
 * failed, or one warning when only some did; the first failure's reason is the one both messages
 * quote.
 */
#include "ai/request_tally.h"

#include "support/errors.h"

namespace vantrel {

void RequestTally::Failed(const std::string& reason) {
  ++total_;
  ++failed_;
  // Only the first failure's reason is kept, and an empty reason is replaced, so the raise and the
  // warning always have some text to quote.
  if (!first_failure_) first_failure_ = reason.empty() ? "no reason given" : reason;
}

void RequestTally::RaiseWhenAllFailed() const {
  if (!AllFailed()) return;
  // One request reads "the audit failed", more read "all 3 audits failed".
  const std::string what =
      total_ == 1 ? "the " + noun_.singular : "all " + std::to_string(total_) + " " + noun_.plural;
  throw Error(what + " failed: " + *first_failure_);
}

void RequestTally::WarnWhenSomeFailed(Log& log) const {
  // Stays silent when all failed, leaving that case to RaiseWhenAllFailed.
  if (failed_ == 0 || AllFailed()) return;
  log.Warn("WARNING: " + std::to_string(failed_) + " of " + std::to_string(total_) + " " +
           noun_.plural + " failed; the first: " + *first_failure_);
}

}  // namespace vantrel
