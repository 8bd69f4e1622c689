/*
 * Reads and writes CheckSummary and its AuditFindings entries as JSON objects, with one key per
 * field under the field's own name. Each FromJson takes the object that ObjectAt gives for the
 * path and reads every field through ReadField with that same path. Each ToJson builds a fresh
 * object and writes the same keys in the order the fields are declared, so the two directions use
 * one key set.
 */
#include "audit/check_summary.h"

namespace vantrel {

void FromJson(const ordered_json& value, AuditFindings& out, const JsonPath& path) {
  // Every ReadField below reads from this one object and receives the same path.
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "check", out.check, path);
  ReadField(object, "issues_found", out.issues_found, path);
  ReadField(object, "issue_titles", out.issue_titles, path);
}

void FromJson(const ordered_json& value, CheckSummary& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "timestamp", out.timestamp, path);
  ReadField(object, "app_name", out.app_name, path);
  ReadField(object, "url", out.url, path);
  ReadField(object, "screenshot_b64", out.screenshot_b64, path);
  ReadField(object, "checks_performed", out.checks_performed, path);
  ReadField(object, "checks_with_issues", out.checks_with_issues, path);
  ReadField(object, "page_types_detected", out.page_types_detected, path);
  ReadField(object, "total_issues_found", out.total_issues_found, path);
  ReadField(object, "original_issues_found", out.original_issues_found, path);
  ReadField(object, "deduplicated_issues_found", out.deduplicated_issues_found, path);
  ReadField(object, "duplicates_removed", out.duplicates_removed, path);
  ReadField(object, "duplicate_groups", out.duplicate_groups, path);
  ReadField(object, "failed_audits", out.failed_audits, path);
  ReadField(object, "executive_summary_computed", out.executive_summary_computed, path);
}

ordered_json ToJson(const AuditFindings& findings) {
  // Starting from object() means even empty findings are written as an object, never as null.
  ordered_json json = ordered_json::object();
  json["check"] = findings.check;
  json["issues_found"] = findings.issues_found;
  json["issue_titles"] = findings.issue_titles;
  return json;
}

ordered_json ToJson(const CheckSummary& summary) {
  ordered_json json = ordered_json::object();
  // ordered_json keeps keys in insertion order, so the written file lists them in this order.
  json["timestamp"] = summary.timestamp;
  json["app_name"] = summary.app_name;
  json["url"] = summary.url;
  json["screenshot_b64"] = summary.screenshot_b64;
  json["checks_performed"] = summary.checks_performed;
  // The findings entries are converted through ToJson; the other fields are strings, numbers,
  // string lists or a bool that convert directly.
  json["checks_with_issues"] = ToJson(summary.checks_with_issues);
  json["page_types_detected"] = summary.page_types_detected;
  json["total_issues_found"] = summary.total_issues_found;
  json["original_issues_found"] = summary.original_issues_found;
  json["deduplicated_issues_found"] = summary.deduplicated_issues_found;
  json["duplicates_removed"] = summary.duplicates_removed;
  json["duplicate_groups"] = summary.duplicate_groups;
  json["failed_audits"] = summary.failed_audits;
  json["executive_summary_computed"] = summary.executive_summary_computed;
  return json;
}

}  // namespace vantrel
