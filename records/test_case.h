// A test case of a tests file, as generation and import write it and the
// test worker reads it: the AI's keys in the order it answered them
// (test_case_id, test_case_name, overall_description, validation_conditions,
// test_steps, expected_test_input_parameters, ... and any of its own), then
// the keys the program adds (tc_case_id_ai, key, url and the
// classification). People edit tests files by hand, and the worker answers a
// wrong-typed value with a failed result of that test alone, so a TestCase
// keeps its fields as they came.
#pragma once

#include <vector>

#include "records/kept_fields.h"
#include "support/json.h"

namespace vantrel {

class TestCase : public KeptFields {};

// The test cases of a run's list read back to count and report how they
// ended: a value that is no list holds none, and an entry that is no object
// stands for a test case without any key (no identifier, no name).
std::vector<TestCase> TestCasesReadBack(const ordered_json& list);

}  // namespace vantrel
