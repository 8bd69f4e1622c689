// The SARIF 2.1.0 log of a run's reviewed issues, the form code-scanning
// views (GitHub, GitLab, Azure DevOps) read: one rule per audit, one result
// per issue that passed the review, its level from the priority (9-10 and
// 7-8 "error", 5-6 "warning", below 5 "note"), the page URL as its
// location, and the confidence, priority and fix as result properties.
// Accessibility rule issues (rule_based) get one rule per engine rule id
// ("axe/image-alt") with its help address, and their elements in the message.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/json.h"

namespace vantrel {

// "error", "warning" or "note" for an issue's bug_priority.
std::string SarifLevel(const ordered_json& issue);

// The log of the issues (Issue records); an issue without a valid URL of its
// own is located at page_url.
ordered_json SarifLog(const std::vector<ordered_json>& issues, const std::string& page_url);

// An issue found on one or more pages: one result with a location per page.
struct SarifFinding {
  ordered_json issue;  // an Issue record
  std::vector<std::string> urls;
  // Compared with a baseline run: "new", "unchanged" or "absent" (fixed).
  std::optional<std::string> baseline_state = std::nullopt;
};
ordered_json SarifLog(const std::vector<SarifFinding>& findings);

// Writes the log of the reviewed issues of run_dir (none when the run has no
// issues_reviewed.json or it holds null) and of its accessibility rule issues
// to file whole (see result_file.h). A run compared with a baseline gives
// each result its baselineState, and the baseline's fixed findings as
// "absent" results.
void WriteSarifReport(const std::filesystem::path& file, const std::filesystem::path& run_dir,
                      const std::string& page_url);

}  // namespace vantrel
