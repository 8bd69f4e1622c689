// A table of broken copies of a good record file, each read strictly: the
// error must name the JSON path of what was broken.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel::testing {

struct FieldErrorCase {
  const char* pointer;                // the JSON pointer of the value to break
  std::optional<ordered_json> value;  // its new value; none: the key is removed
  const char* message;                // what reading the broken copy must raise
};

template <typename Record>
void ExpectFieldErrors(const ordered_json& good, const std::vector<FieldErrorCase>& cases,
                       const char* file) {
  for (const FieldErrorCase& c : cases) {
    SCOPED_TRACE(c.pointer);
    ordered_json broken = good;
    const ordered_json::json_pointer pointer(c.pointer);
    if (c.value) {
      broken[pointer] = *c.value;
    } else {
      broken[pointer.parent_pointer()].erase(pointer.back());
    }
    Record record;
    try {
      FromJson(broken, record, JsonPath(file));
      ADD_FAILURE() << "read without an error";
    } catch (const JsonFieldError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace vantrel::testing
