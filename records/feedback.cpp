/*
 * Reads and writes feedback.json, keeping the panel's whole answer and parsing its entries and
 * failed-request count out of it.
 */
#include "records/feedback.h"

namespace vantrel {
namespace {

constexpr const char* ENTRIES_KEY = "user_persona_feedback";
constexpr const char* FAILED_REQUESTS_KEY = "failed_feedback_requests";

}  // namespace

void FromJson(const ordered_json& value, Feedback& out, const JsonPath& path) {
  out.answer = ObjectAt(value, path);
  ReadField(out.answer, ENTRIES_KEY, out.entries, path);
  ReadField(out.answer, FAILED_REQUESTS_KEY, out.failed_requests, path);
}

ordered_json ToJson(const Feedback& feedback) {
  // Starts from the answer, so the model's other keys keep their order and user_persona_feedback
  // is overwritten where it stood.
  ordered_json json = feedback.answer;
  json[ENTRIES_KEY] = ToJson(feedback.entries);
  if (feedback.failed_requests) json[FAILED_REQUESTS_KEY] = *feedback.failed_requests;
  return json;
}

}  // namespace vantrel
