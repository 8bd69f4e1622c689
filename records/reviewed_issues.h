// The reviewed-issues record, written as issues_reviewed.json: the issues
// that passed the sceptical second reading, each with the review that passed
// it, and the counts of the review. The review answer stays the JSON the
// model gave: its keys are the model's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/issue.h"
#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

struct ReviewMetadata {
  std::string timestamp;
  std::int64_t confidence_threshold = 0;
  std::int64_t total_issues_reviewed = 0;
  std::int64_t issues_passed = 0;
  std::int64_t issues_failed = 0;
  std::int64_t failed_reviews = 0;  // reviews that gave no answer, not rejections
};

// An issue with the review that read it; the reviews whose score reaches
// the threshold are the record's passed_issues.
struct IssueReview {
  Issue issue;                    // with bug_confidence replaced by the score
  ordered_json review;            // the answer as received
  ordered_json confidence_score;  // the number as answered
  bool is_real_bug = false;
  std::string recommendation;
};

struct ReviewedIssues {
  ReviewMetadata review_metadata;
  std::vector<IssueReview> passed_issues;
};

void FromJson(const ordered_json& value, ReviewMetadata& out, const JsonPath& path);
void FromJson(const ordered_json& value, IssueReview& out, const JsonPath& path);
void FromJson(const ordered_json& value, ReviewedIssues& out, const JsonPath& path);

ordered_json ToJson(const ReviewMetadata& metadata);
ordered_json ToJson(const IssueReview& passed);
ordered_json ToJson(const ReviewedIssues& reviewed);

}  // namespace vantrel
