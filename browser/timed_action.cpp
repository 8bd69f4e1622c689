#include "browser/timed_action.h"

namespace vantrel {

ordered_json TimedAction::ToJson() const {
  auto optional = [](const auto& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
  };
  auto seconds = [](const std::optional<Timing>& timing) {
    return timing ? ordered_json(timing->count()) : ordered_json(nullptr);
  };
  ordered_json record;
  record["action"] = action;
  record["domcontentloaded_timing"] = seconds(domcontentloaded_timing);
  record["final_time"] = EpochSeconds(final_time);
  record["load_timing"] = seconds(load_timing);
  record["network_stable_timing"] = seconds(network_stable_timing);
  record["redirect_from"] = optional(redirect_from);
  record["start_time"] = EpochSeconds(start_time);
  record["url_a"] = url_a;
  record["url_b"] = url_b;
  return record;
}

}  // namespace vantrel
