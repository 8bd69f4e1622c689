// The record of one timed page action (a navigation or an agent action run
// through PageSession::TakeAction), as stored in page snapshots.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "browser/wall_time.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// The *_timing values are how long after the action began each state was
// reached. The stored record gives every time in seconds (the wall-clock
// ones since the epoch), with its keys in this order.
struct TimedAction {
  using Timing = std::chrono::duration<double>;
  std::string action;
  std::optional<Timing> domcontentloaded_timing;
  WallTime final_time;
  std::optional<Timing> load_timing;
  std::optional<Timing> network_stable_timing;
  std::optional<std::string> redirect_from;
  WallTime start_time;
  std::string url_a;
  std::string url_b;
  // Not part of the record: what a caller tells the user about the action.
  // The time-out that ended it, naming the configured time-out and how long
  // it really waited; the HTTP status of a navigation's main document.
  std::optional<std::string> timed_out;
  std::optional<int> status;

  ordered_json ToJson() const;
};

// The stored record without its action, as page snapshots keep the
// navigation that opened the page, and its reader (action stays empty).
ordered_json TimingsToJson(const TimedAction& record);
void TimingsFromJson(const ordered_json& object, TimedAction& out, const JsonPath& path);

}  // namespace vantrel
