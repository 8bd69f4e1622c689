// A test case of a tests file, as generation and import write it and the
// test worker reads it: the AI's keys in the order it answered them
// (test_case_id, test_case_name, overall_description, validation_conditions,
// test_steps, expected_test_input_parameters, ... and any of its own), then
// the keys the program adds (tc_case_id_ai, key, url and the
// classification). People edit tests files by hand, and the worker answers a
// wrong-typed value with a failed result of that test alone, so a TestCase
// holds its fields as they came, in their order, and changes them only
// through Set, which keeps every other key and the order.
#pragma once

#include <string_view>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

class TestCase {
 public:
  // The value of key; null when it is missing.
  const ordered_json& Field(std::string_view key) const { return Member(fields_, key); }
  // The value in place of the stored one, or appended when there is none.
  void Set(std::string_view key, ordered_json value);

  friend void FromJson(const ordered_json& value, TestCase& out, const JsonPath& path);
  friend ordered_json ToJson(const TestCase& test_case) { return test_case.fields_; }

 private:
  ordered_json fields_ = ordered_json::object();
};

// An object of any keys; other values raise JsonFieldError.
void FromJson(const ordered_json& value, TestCase& out, const JsonPath& path);

}  // namespace vantrel
