// The record of a page's static audits, written as check_summary.json: the
// page, every audit that ran and those that found issues, the page types
// detected, the issue counts before and after the merge of duplicates, the
// audits that failed and whether the executive summary had to be computed.
// The checker fills it step by step; the review and the report read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/json.h"
#include "support/json_fields.h"

namespace vantrel {

// An audit that found issues.
struct AuditFindings {
  std::string check;
  std::int64_t issues_found = 0;
  std::vector<std::string> issue_titles;
};

struct CheckSummary {
  std::string timestamp;  // local time, when the audits began
  std::string app_name;
  std::string url;
  std::string screenshot_b64;                 // the picture the audits saw
  std::vector<std::string> checks_performed;  // every audit that ran, failed ones too
  std::vector<AuditFindings> checks_with_issues;
  std::vector<std::string> page_types_detected;
  std::int64_t total_issues_found = 0;
  std::int64_t original_issues_found = 0;
  std::int64_t deduplicated_issues_found = 0;
  std::int64_t duplicates_removed = 0;
  std::int64_t duplicate_groups = 0;
  std::int64_t failed_audits = 0;
  bool executive_summary_computed = false;  // its request failed: made from the issues
};

void FromJson(const ordered_json& value, AuditFindings& out, const JsonPath& path);
void FromJson(const ordered_json& value, CheckSummary& out, const JsonPath& path);

ordered_json ToJson(const AuditFindings& findings);
ordered_json ToJson(const CheckSummary& summary);

}  // namespace vantrel
