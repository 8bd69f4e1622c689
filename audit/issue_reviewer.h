// The issue reviewer: a second, sceptical AI reading of every deduplicated
// issue (at most 20 in flight, starts spaced out). Issues whose confidence
// reaches the threshold pass and form the reviewed-issues record that is
// written as issues_reviewed.json. Runs on the command's event loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_context.h"
#include "audit/check_summary.h"
#include "records/reviewed_issues.h"
#include "support/json.h"
#include "support/log.h"
#include "support/print.h"
#include "support/task.h"

namespace vantrel {

inline constexpr int MAX_CONCURRENT_REVIEWS = 20;
inline constexpr int DEFAULT_CONFIDENCE_THRESHOLD = 9;

// The score of a review answer: its confidence_score as a number (a numeric
// text is read as its number), 0 when missing or unreadable.
ordered_json ReviewScore(const ordered_json& answer);

class IssueReviewer {
 public:
  IssueReviewer(AiContext ai, Log* log) : ai_(ai), log_(log) {}

  // Reviews the first max_issues issues (all for 0); each reviewed issue's
  // bug_confidence becomes its score. Returns the record, or nothing when no
  // issue passed and every review was made. When some reviews failed, the
  // record is always written and its review_metadata counts them in
  // failed_reviews, so that a failed review never reads as a rejected issue;
  // when every review failed, raises "all <n> reviews failed: <reason>".
  Task<std::optional<ReviewedIssues>> ReviewIssues(
      const CheckSummary& check_summary, std::vector<Issue>& all_issues, int max_issues,
      std::optional<std::string> full_screenshot,
      int confidence_threshold = DEFAULT_CONFIDENCE_THRESHOLD);

  // Reviews one issue while the fan-out holds a review slot for it. Nothing
  // when the review failed (why_failed, when given, then receives why); never
  // raises for the issue's own failures.
  Task<std::optional<IssueReview>> ReviewSingleIssue(
      Issue& issue, const std::optional<std::string>& full_screenshot,
      CountingPrint& print_on_complete, std::string* why_failed = nullptr);

 private:
  // Reviews the first count issues concurrently; failures[i] receives why review i failed.
  Task<std::vector<std::optional<IssueReview>>> ReviewFirst(
      std::size_t count, std::vector<Issue>& all_issues,
      const std::optional<std::string>& full_screenshot, std::vector<std::string>& failures);
  void LogIssue(const Issue& issue) const;
  void LogReview(const ordered_json& review) const;

  const AiContext ai_;
  Log* log_;
};

}  // namespace vantrel
