// The fields of a record that is kept as it came: an answer of the model or
// an entry people edit by hand, whose keys stay in their order and whose
// values may be of any type. Read through Field, changed only through Set,
// which keeps every other key and the order.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

class KeptFields {
 public:
  // The value of key; null when it is missing.
  const ordered_json& Field(std::string_view key) const { return Member(fields_, key); }
  // The value in place of the stored one, or appended when there is none.
  void Set(std::string_view key, ordered_json value) {
    fields_[std::string(key)] = std::move(value);
  }

  // An object of any keys; other values raise JsonFieldError.
  friend void FromJson(const ordered_json& value, KeptFields& out, const JsonPath& path) {
    out.fields_ = ObjectAt(value, path);
  }
  friend ordered_json ToJson(const KeptFields& record) { return record.fields_; }

 private:
  ordered_json fields_ = ordered_json::object();
};

}  // namespace vantrel
