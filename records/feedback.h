// The persona feedback of a page, written as feedback.json: the panel's
// answer (its keys as the model gave them, in their order) whose
// user_persona_feedback lists the panel's entries and then the custom
// personas', and failed_feedback_requests when some prompts failed. Each
// entry is a persona's answer as given, completed with the persona's key,
// name, age and picture; it changes only through Set, which keeps the order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/kept_fields.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

class PersonaFeedback : public KeptFields {};

struct Feedback {
  // The panel's answer as given; its user_persona_feedback (when it has
  // one) only marks where the entries are written.
  ordered_json answer = ordered_json::object();
  std::vector<PersonaFeedback> entries;
  std::optional<std::int64_t> failed_requests;
};

void FromJson(const ordered_json& value, Feedback& out, const JsonPath& path);

ordered_json ToJson(const Feedback& feedback);

}  // namespace vantrel
