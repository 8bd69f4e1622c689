// The graded quality summary of a page: one text-only AI request that weighs
// the reviewed issues and answers with a letter grade, an overview and
// suggestions (summary.json).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "records/kept_fields.h"
#include "support/json.h"
#include "support/log.h"
#include "support/run_folder.h"
#include "support/task.h"

namespace vantrel::summary {

// summary.json: the model's answer as it came, its keys the model's (the
// answer format asks for letter_grade, the overview texts, the aspects, the
// suggestions and the issues to fix; any may be missing or of another type).
class QualitySummary : public KeptFields {
 public:
  // Whether the summary holds no field: no summary was made or read.
  bool Empty() const { return ToJson(*this).empty(); }
  // letter_grade when it is a text that is not empty.
  std::optional<std::string> LetterGrade() const;
};

// The run's summary.json, or an empty summary when it has none or it cannot
// be read: a damaged summary only costs the report its score card.
QualitySummary Read(const RunFolder& run);

// The summary input: label, page_load_time, bugs (the issue of every passed
// issue that has one, in file order), rule_based_bugs (the accessibility rule
// violations, only when there are any) and bugcount (both kinds). issues_reviewed
// may be null (no issue passed).
ordered_json SummaryInput(const std::string& label, const ordered_json& domcontentloaded_timing,
                          const ordered_json& issues_reviewed,
                          const std::vector<ordered_json>& rule_issues = {});

// reviewed_issues: the summary input.
std::string SummaryPrompt(const ordered_json& reviewed_issues,
                          const std::string& final_custom_prompt,
                          const std::string& final_global_prompt);

// The AI's answer object unchanged. Raises "the summary request failed:
// <reason>" when the request gave no object: an empty summary is no grade.
struct SummaryRequest {
  std::string label;
  ordered_json domcontentloaded_timing;
  std::optional<ordered_json> issues_reviewed;
  std::vector<ordered_json> rule_issues;  // rule_issues.json's entries
  std::optional<std::string> custom_prompt;
  std::optional<std::string> global_prompt;
  AiContext ai;
};
Task<QualitySummary> Generate(SummaryRequest request, Log* log = nullptr);

}  // namespace vantrel::summary
