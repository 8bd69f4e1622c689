/*
 * Writes and reads results.json: a strict reader and writer pair for the program's own records,
 * and a lenient read-back for counting files that may have been edited by hand.
 */
#include "records/test_result.h"

namespace vantrel {

void FromJson(const ordered_json& value, TestResult& out, const JsonPath& path) {
  ObjectAt(value, path);
  ReadField(value, "success", out.success, path);
  ReadField(value, "reason", out.reason, path);
  ReadField(value, "summary", out.summary, path);
  ReadField(value, "error", out.error, path);
}

ordered_json ToJson(const TestResult& result) {
  ordered_json json = {
      {"success", result.success}, {"reason", result.reason}, {"summary", result.summary}};
  // error is left out when unset, so a test that ran has only the three keys.
  if (result.error) json["error"] = *result.error;
  return json;
}

std::optional<TestResult> ResultReadBack(const ordered_json& value) {
  // Without a boolean success there is no verdict to count.
  if (!Member(value, "success").is_boolean()) return std::nullopt;
  TestResult result{.success = Member(value, "success").get<bool>(),
                    .reason = FieldText(value, "reason", ""),
                    .summary = FieldText(value, "summary", "")};
  if (value.contains("error")) result.error = FieldText(value, "error", "");
  return result;
}

}  // namespace vantrel
