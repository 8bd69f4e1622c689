/*
 * Converts TimedAction records to and from ordered JSON. ToJson writes action first and then the
 * keys from TimingsToJson. TimingsFromJson reads the same keys back: the three durations may be
 * null, and the two wall-clock times must be present.
 */
#include "browser/timed_action.h"

namespace vantrel {
namespace {

// A null member gives no timing. Any other value must be a number (NumberAt reports it at
// path.Key(key)), read as seconds, so 0.25 becomes a 250 ms Timing.
std::optional<TimedAction::Timing> OptionalSeconds(const ordered_json& object, std::string_view key,
                                                   const JsonPath& path) {
  const ordered_json& value = Member(object, key);
  if (value.is_null()) return std::nullopt;
  return TimedAction::Timing(NumberAt(value, path.Key(key)).get<double>());
}

// Unlike the durations, a missing key throws JsonFieldError "missing". The number counts seconds
// since the epoch as a double, so its fraction is kept.
WallTime EpochTime(const ordered_json& object, std::string_view key, const JsonPath& path) {
  const auto found = object.find(key);
  if (found == object.end()) throw JsonFieldError(path.Key(key), "missing");
  return WallTime(WallTime::duration(NumberAt(*found, path.Key(key)).get<double>()));
}

}  // namespace

ordered_json TimedAction::ToJson() const {
  ordered_json record;
  record["action"] = action;
  // update adds the timing keys after action, so action stays the first key of the record.
  record.update(TimingsToJson(*this));
  return record;
}

// Keys are inserted in the struct's field order, and ordered_json keeps that order in the output.
// Empty optionals become JSON null rather than being left out.
ordered_json TimingsToJson(const TimedAction& record) {
  auto optional = [](const auto& value) {
    return value ? ordered_json(*value) : ordered_json(nullptr);
  };
  auto seconds = [](const std::optional<TimedAction::Timing>& timing) {
    return timing ? ordered_json(timing->count()) : ordered_json(nullptr);
  };
  ordered_json timings;
  timings["domcontentloaded_timing"] = seconds(record.domcontentloaded_timing);
  timings["final_time"] = EpochSeconds(record.final_time);
  timings["load_timing"] = seconds(record.load_timing);
  timings["network_stable_timing"] = seconds(record.network_stable_timing);
  timings["redirect_from"] = optional(record.redirect_from);
  timings["start_time"] = EpochSeconds(record.start_time);
  timings["url_a"] = record.url_a;
  timings["url_b"] = record.url_b;
  return timings;
}

void TimingsFromJson(const ordered_json& object, TimedAction& out, const JsonPath& path) {
  // Fields are read in key order, and the first missing or malformed one throws, which can leave
  // out partly filled.
  ObjectAt(object, path);
  out.domcontentloaded_timing = OptionalSeconds(object, "domcontentloaded_timing", path);
  out.final_time = EpochTime(object, "final_time", path);
  out.load_timing = OptionalSeconds(object, "load_timing", path);
  out.network_stable_timing = OptionalSeconds(object, "network_stable_timing", path);
  ReadField(object, "redirect_from", out.redirect_from, path);
  out.start_time = EpochTime(object, "start_time", path);
  ReadField(object, "url_a", out.url_a, path);
  ReadField(object, "url_b", out.url_b, path);
}

}  // namespace vantrel
