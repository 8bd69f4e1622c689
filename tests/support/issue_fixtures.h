// Issues for the audit tests, from the JSON an audit answer or a file holds.
#pragma once

#include <vector>

#include "records/issue.h"

namespace vantrel::testing {

inline Issue IssueOf(const ordered_json& fields) {
  Issue issue;
  FromJson(fields, issue, JsonPath());
  return issue;
}

inline std::vector<Issue> IssuesOf(const std::vector<ordered_json>& fields) {
  std::vector<Issue> issues;
  for (const auto& issue : fields) issues.push_back(IssueOf(issue));
  return issues;
}

}  // namespace vantrel::testing
