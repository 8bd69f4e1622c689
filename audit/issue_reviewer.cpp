#include "audit/issue_reviewer.h"

#include "ai/ai_errors.h"
#include "ai/client.h"
#include "ai/request.h"
#include "ai/request_tally.h"
#include "audit/prompts/confidence_prompt.h"
#include "records/issue_view.h"
#include "support/fan_out.h"
#include "support/json_fields.h"
#include "support/time_util.h"

namespace vantrel {
namespace {

constexpr const char* AGENT = "corwin";

// The made reviews sorted by the threshold.
struct Verdicts {
  std::vector<IssueReview> passed;
  int reviewed = 0;
  int failed = 0;
};

Verdicts Filter(std::vector<std::optional<IssueReview>>& reviews, int confidence_threshold,
                Log* log) {
  const std::string threshold = std::to_string(confidence_threshold);
  Verdicts verdicts;
  for (auto& review : reviews) {
    if (!review) continue;
    ++verdicts.reviewed;
    double score = review->confidence_score.get<double>();
    if (score >= confidence_threshold) {
      Print("Issue PASSED review (confidence: " + ValueText(review->confidence_score) + "/10)", log,
            AGENT);
      verdicts.passed.push_back(std::move(*review));
    } else {
      ++verdicts.failed;
      Print("Issue FAILED review (confidence: " + ValueText(review->confidence_score) +
                "/10, threshold: " + threshold + "/10)",
            log, AGENT);
    }
  }
  return verdicts;
}

void PrintReviewSummary(std::size_t count, const Verdicts& verdicts, const std::string& threshold,
                        Log* log) {
  PrintHeading("REVIEW SUMMARY", log, AGENT);
  Print("Issues processed: " + std::to_string(count), log, AGENT);
  Print("\nCONFIDENCE FILTERING RESULTS:", log, AGENT);
  Print("  Passed Review (≥" + threshold + "/10): " + std::to_string(verdicts.passed.size()) +
            " issues",
        log, AGENT);
  Print("  Failed Review (<" + threshold + "/10): " + std::to_string(verdicts.failed) + " issues",
        log, AGENT);
  Print("  Total Reviewed: " + std::to_string(verdicts.reviewed) + " issues", log, AGENT);
}

}  // namespace

ordered_json ReviewScore(const ordered_json& answer) {
  auto score = answer.find("confidence_score");
  if (score == answer.end()) return 0;
  if (score->is_number()) return *score;
  if (auto number = NumberOf(*score, NumberLeniency::kWhole)) return *number;
  return 0;
}

void IssueReviewer::LogIssue(const Issue& issue) const {
  const IssueView view = issue.View();
  Print("Issue: " + view.Text(IssueField::kTitle, "Unknown"), log_, AGENT);
  Print("App: " + view.Text(IssueField::kApp, "Unknown"), log_, AGENT);
  Print("Type: " + view.Joined(IssueField::kType, "Unknown"), log_, AGENT);
  Print("Tester: " + view.Text(IssueField::kTester, "Unknown") + " (" +
            view.Text(IssueField::kByline, "Unknown") + ")",
        log_, AGENT);
  Print("Original Confidence: " + view.Text(IssueField::kConfidence, "Unknown") + "/10", log_,
        AGENT);
  Print("Original Priority: " + view.Text(IssueField::kPriority, "Unknown") + "/10", log_, AGENT);
  Print("Test Source: " + view.Text(IssueField::kTestSource, "Unknown"), log_, AGENT);
}

void IssueReviewer::LogReview(const ordered_json& review) const {
  auto line = [&](const std::string& label, const char* key, const std::string& suffix = "") {
    Print(label + FieldText(review, key, "N/A") + suffix, log_, AGENT);
  };
  Print("\nParsed Confidence Evaluation Results:", log_, AGENT);
  line("Confidence Score: ", "confidence_score", "/10");
  line("Is Real Bug: ", "is_real_bug");
  line("Recommendation: ", "recommendation");
  Print("Key Factors: " + JoinedField(review, "key_factors", "N/A"), log_, AGENT);
  line("Notes: ", "notes");
  line("Can be verified by text check: ", "can_be_verified_by_text_check");
  line("Can be verified by JS test: ", "can_be_verified_by_javascript_test");
  if (review.value("can_be_verified_by_javascript_test", ordered_json(false)) == true) {
    line("JS Test Description: ", "javascript_test_description");
  }
  line("Likelihood someone would question: ", "likelihood_someone_would_question", "/10");
  line("Estimated minutes to reproduce: ", "estimated_minutes_to_reproduce");
  line("Human Reproduction Instructions: ", "human_reproduction_instructions");
  line("Why issue is likely real: ", "why_issue_is_likely_real");
  line("Why issue might not be real: ", "why_issue_might_not_be_real");
}

Task<std::optional<IssueReview>> IssueReviewer::ReviewSingleIssue(
    Issue& issue, const std::optional<std::string>& full_screenshot,
    CountingPrint& print_on_complete, std::string* why_failed) {
  std::optional<std::string> error;
  std::optional<IssueReview> result;
  std::string why_nothing;
  try {
    LogIssue(issue);
    auto answer =
        co_await RequestJson(ai_, ConfidenceEvaluationPrompt(issue), full_screenshot, std::nullopt,
                             {.log = log_ ? log_ : &Log::Silent(),
                              .failure = &why_nothing,
                              .required_keys = {"confidence_score"}});
    bool empty_array = false;
    if (answer && answer->is_array()) {
      if (answer->empty()) {
        Print("Empty JSON array received", log_, AGENT);
        why_nothing = "an empty JSON array";
        empty_array = true;
        answer.reset();
      } else {
        Print("Note: Received JSON array, using first item", log_, AGENT);
        answer = ordered_json((*answer)[0]);
      }
    }
    if (!empty_array && (!answer || !answer->is_object())) {
      Print("Review answer is not a JSON object", log_, AGENT);
      if (answer) why_nothing = "the answer is not a JSON object";
      answer.reset();
    }
    if (answer) {
      LogReview(*answer);
      IssueReview review;
      review.confidence_score = ReviewScore(*answer);
      issue.Set(IssueField::kConfidence, review.confidence_score);
      review.issue = issue;
      review.review = *answer;
      auto real = answer->find("is_real_bug");
      review.is_real_bug = real != answer->end() && real->is_boolean() && real->get<bool>();
      review.recommendation = FieldText(*answer, "recommendation", "unknown");
      result = std::move(review);
    }
  } catch (const CommandStopped&) {
    throw;  // a refused key or a spent budget ends the command, it is no failed review
  } catch (const std::exception& failure) {
    error = failure.what();
    result.reset();
  }
  if (error) {
    Print("Error during AI review: " + *error, log_, AGENT);
    why_nothing = *error;
  }
  if (!result && why_failed) *why_failed = why_nothing;
  print_on_complete(result ? "Completed" : "Failed");
  co_return result;
}

Task<std::optional<ReviewedIssues>> IssueReviewer::ReviewIssues(
    const CheckSummary& check_summary, std::vector<Issue>& all_issues, int max_issues,
    std::optional<std::string> full_screenshot, int confidence_threshold) {
  std::string threshold = std::to_string(confidence_threshold);
  Print("Reviewing issues", log_, AGENT);
  Print("Maximum issues to process: " + std::to_string(max_issues), log_, AGENT);
  Print("Confidence threshold required: " + threshold + "/10", log_, AGENT);
  Print("Found " + std::to_string(all_issues.size()) + " issues to review", log_, AGENT);
  Print("Total issues found: " + std::to_string(check_summary.total_issues_found), log_, AGENT);

  std::size_t count = all_issues.size();
  if (max_issues > 0) count = std::min(count, static_cast<std::size_t>(max_issues));
  std::vector<std::string> failures(count);
  auto reviews = co_await ReviewFirst(count, all_issues, full_screenshot, failures);

  RequestTally tally({"review", "reviews"});
  for (std::size_t i = 0; i < count; ++i) {
    if (reviews[i]) {
      tally.Succeeded();
    } else {
      tally.Failed(all_issues[i].View().Text(IssueField::kTitle, "Unknown") + ": " + failures[i]);
    }
  }
  tally.RaiseWhenAllFailed();

  Verdicts verdicts = Filter(reviews, confidence_threshold, log_);
  PrintReviewSummary(count, verdicts, threshold, log_);
  tally.WarnWhenSomeFailed(log_ ? *log_ : Log::Silent());

  const bool none_passed = verdicts.passed.empty();
  std::optional<ReviewedIssues> record;
  if (!none_passed || tally.failed() > 0) {
    const auto passed_count = static_cast<std::int64_t>(verdicts.passed.size());
    record = ReviewedIssues{.review_metadata = {.timestamp = LocalTimestamp(),
                                                .confidence_threshold = confidence_threshold,
                                                .total_issues_reviewed = verdicts.reviewed,
                                                .issues_passed = passed_count,
                                                .issues_failed = verdicts.failed,
                                                .failed_reviews = tally.failed()},
                            .passed_issues = std::move(verdicts.passed)};
  }
  if (none_passed) {
    Print("\nNo issues passed the confidence threshold of " + threshold + "/10", log_, AGENT);
  }
  Print("\nTIP: Use the confidence scores to filter out low-confidence issues", log_, AGENT);
  Print("   - Issues with confidence ≥" + threshold + ": Passed review", log_, AGENT);
  Print("   - Issues with confidence <" + threshold + ": Failed review", log_, AGENT);
  co_return record;
}

Task<std::vector<std::optional<IssueReview>>> IssueReviewer::ReviewFirst(
    std::size_t count, std::vector<Issue>& all_issues,
    const std::optional<std::string>& full_screenshot, std::vector<std::string>& failures) {
  AsyncSemaphore& semaphore = ai_.client.FanOutSlots("reviews", MAX_CONCURRENT_REVIEWS);
  CountingPrint progress(log_, static_cast<int>(count), AGENT);
  progress.ShowOn(ai_.progress, "reviews");
  co_return co_await FanOut<std::optional<IssueReview>>(count, semaphore, [&](std::size_t i) {
    return ReviewSingleIssue(all_issues[i], full_screenshot, progress, &failures[i]);
  });
}

}  // namespace vantrel
