// The result of an executed test, written as results.json in the test's
// results folder and as the result of its replay script: {success, reason,
// summary}, in this order, and error when the test could not run.
#pragma once

#include <optional>
#include <string>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// The error of a result whose test could not run because the AI service
// gave no answer: no verdict on the site under test.
inline constexpr const char* AI_UNAVAILABLE_ERROR = "ai_unavailable";

struct TestResult {
  bool success = false;
  std::string reason;
  std::string summary;
  std::optional<std::string> error;  // why the test could not run, e.g. AI_UNAVAILABLE_ERROR
};

// success, reason and summary required, error optional; a missing or
// wrong-typed value raises JsonFieldError.
void FromJson(const ordered_json& value, TestResult& out, const JsonPath& path);

ordered_json ToJson(const TestResult& result);

// A results.json read back to count and report how its test ended, as
// leniently as hand-edited and older files need: none unless it is an object
// with a boolean success; reason and summary as display texts ("" when
// missing or null); an error whenever the file has the key (its display
// text, "" for null).
std::optional<TestResult> ResultReadBack(const ordered_json& value);

}  // namespace vantrel
