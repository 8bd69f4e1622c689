/*
 * Converts issues_reviewed.json to and from its three structs: the metadata, one review per passed
 * issue, and the whole record. Reading checks shapes on top of each field's type: the record, the
 * metadata and each review entry must be objects, and the model's review and confidence_score,
 * kept as raw JSON, must still be an object and a number. Writing emits the keys in a fixed order
 * that mirrors the struct fields.
 */
#include "records/reviewed_issues.h"

namespace vantrel {

void FromJson(const ordered_json& value, ReviewMetadata& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "timestamp", out.timestamp, path);
  ReadField(object, "confidence_threshold", out.confidence_threshold, path);
  ReadField(object, "total_issues_reviewed", out.total_issues_reviewed, path);
  ReadField(object, "issues_passed", out.issues_passed, path);
  ReadField(object, "issues_failed", out.issues_failed, path);
  ReadField(object, "failed_reviews", out.failed_reviews, path);
}

void FromJson(const ordered_json& value, IssueReview& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "issue", out.issue, path);
  ReadField(object, "review", out.review, path);
  // The review stays raw JSON, so its object shape is checked here; a list or a text raises with a
  // path ending in review.
  ObjectAt(out.review, path.Key("review"));
  ReadField(object, "confidence_score", out.confidence_score, path);
  // Checked to be a number but kept as answered, so 0.85 or 85 is written back exactly as it came.
  NumberAt(out.confidence_score, path.Key("confidence_score"));
  ReadField(object, "is_real_bug", out.is_real_bug, path);
  ReadField(object, "recommendation", out.recommendation, path);
}

void FromJson(const ordered_json& value, ReviewedIssues& out, const JsonPath& path) {
  const ordered_json& object = ObjectAt(value, path);
  ReadField(object, "review_metadata", out.review_metadata, path);
  ReadField(object, "passed_issues", out.passed_issues, path);
}

ordered_json ToJson(const ReviewMetadata& metadata) {
  ordered_json json = ordered_json::object();
  json["timestamp"] = metadata.timestamp;
  json["confidence_threshold"] = metadata.confidence_threshold;
  json["total_issues_reviewed"] = metadata.total_issues_reviewed;
  json["issues_passed"] = metadata.issues_passed;
  json["issues_failed"] = metadata.issues_failed;
  json["failed_reviews"] = metadata.failed_reviews;
  return json;
}

ordered_json ToJson(const IssueReview& passed) {
  ordered_json json = ordered_json::object();
  json["issue"] = ToJson(passed.issue);
  json["review"] = passed.review;
  json["confidence_score"] = passed.confidence_score;
  json["is_real_bug"] = passed.is_real_bug;
  json["recommendation"] = passed.recommendation;
  return json;
}

ordered_json ToJson(const ReviewedIssues& reviewed) {
  ordered_json json = ordered_json::object();
  json["review_metadata"] = ToJson(reviewed.review_metadata);
  // The passed issues are written as a list in their stored order.
  json["passed_issues"] = ToJson(reviewed.passed_issues);
  return json;
}

}  // namespace vantrel
