// The record of one timed page action (a navigation or an agent action run
// through PageSession::TakeAction), as stored in page snapshots.
#pragma once

#include <optional>
#include <string>

#include "support/json.h"

namespace vantrel {

// Times are wall-clock seconds; the *_timing values are seconds since the
// action began. Serialised with its keys in this order.
struct TimedAction {
  std::string action;
  std::optional<double> domcontentloaded_timing;
  double final_time = 0;
  std::optional<double> load_timing;
  std::optional<double> network_stable_timing;
  std::optional<std::string> redirect_from;
  double start_time = 0;
  std::string url_a;
  std::string url_b;
  // Not part of the record: what a caller tells the user about the action.
  // The time-out that ended it, naming the configured time-out and how long
  // it really waited; the HTTP status of a navigation's main document.
  std::optional<std::string> timed_out;
  std::optional<int> status;

  ordered_json ToJson() const;
};

}  // namespace vantrel
