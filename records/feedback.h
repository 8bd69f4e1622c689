// The persona feedback of a page, written as feedback.json: the panel's
// answer (its keys as the model gave them, in their order) whose
// user_persona_feedback lists the panel's entries and then the custom
// personas', and failed_feedback_requests when some prompts failed. Each
// entry is a persona's answer as given, completed with the persona's key,
// name, age and picture; it changes only through Set, which keeps the order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

class PersonaFeedback {
 public:
  // The value of key; null when it is missing.
  const ordered_json& Field(std::string_view key) const { return Member(fields_, key); }
  // The value in place of the stored one, or appended when there is none.
  void Set(std::string_view key, ordered_json value);

  friend void FromJson(const ordered_json& value, PersonaFeedback& out, const JsonPath& path);
  friend ordered_json ToJson(const PersonaFeedback& entry) { return entry.fields_; }

 private:
  ordered_json fields_ = ordered_json::object();
};

struct Feedback {
  // The panel's answer as given; its user_persona_feedback (when it has
  // one) only marks where the entries are written.
  ordered_json answer = ordered_json::object();
  std::vector<PersonaFeedback> entries;
  std::optional<std::int64_t> failed_requests;
};

// An object of any keys; other values raise JsonFieldError.
void FromJson(const ordered_json& value, PersonaFeedback& out, const JsonPath& path);
void FromJson(const ordered_json& value, Feedback& out, const JsonPath& path);

ordered_json ToJson(const Feedback& feedback);

}  // namespace vantrel
