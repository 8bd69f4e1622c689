#include "audit/prompts/confidence_prompt.h"

#include "support/json_fields.h"

namespace vantrel {
namespace {

constexpr const char* ANSWER_FORMAT = R"(Return a JSON object in exactly this format:
{
  "confidence_score": <1-10>,
  "confidence_reasoning": "<why you are or are not confident that this is a real bug>",
  "why_issue_is_likely_real": "<reasons the issue may be real>",
  "why_issue_might_not_be_real": "<reasons the issue may not be real>",
  "can_be_verified_by_text_check": <true/false>,
  "can_be_verified_by_javascript_test": <true/false>,
  "javascript_test_description": "<what a script in the page would test to confirm it>",
  "likelihood_someone_would_question": <1-10>,
  "estimated_minutes_to_reproduce": <number>,
  "human_reproduction_instructions": "<steps for a person to reproduce or confirm the issue>",
  "is_real_bug": <true/false>,
  "key_factors": ["<factor 1>", "<factor 2>", "<factor 3>"],
  "recommendation": "<approve/reject/review>",
  "notes": "<further observations>"
}

IMPORTANT GUIDELINES:
1. Be extremely sceptical: give a high confidence (8-10) only when you are absolutely certain the issue is real.
2. Consider whether it could be a false positive or a subjective reading.
3. Consider whether real users are actually affected.
4. Consider whether it is the page's chosen design or acceptable behaviour.
5. Check whether the screenshot supports the claim.
6. Consider temporary states and edge cases.

Remember: I do not want to waste time on false positives.)";

}  // namespace

std::string ConfidenceEvaluationPrompt(const Issue& issue) {
  const IssueView view = issue.View();
  std::string prompt =
      "You are a SKEPTICAL QA tester who is very careful about reporting bugs. You fear getting "
      "in trouble for reporting false positives, so you must be absolutely certain before you "
      "confirm a bug. Evaluate the confidence level of this reported issue.\n\n";
  prompt += "ISSUE DETAILS:\n";
  prompt += "- Title: " + view.Text(IssueField::kTitle, "Unknown") + "\n";
  prompt += "- App: " + view.Text(IssueField::kApp, "Unknown") + "\n";
  prompt += "- Bug Type: " + view.Joined(IssueField::kType, "") + "\n";
  prompt += "- Tester: " + view.Text(IssueField::kTester, "Unknown") + " (" +
            view.Text(IssueField::kByline, "Unknown") + ")\n";
  prompt += "- Test Source: " + view.Text(IssueField::kTestSource, "Unknown") + "\n";
  prompt += "- Original Confidence: " + view.Text(IssueField::kConfidence, "Unknown") + "/10\n";
  prompt += "- Original Priority: " + view.Text(IssueField::kPriority, "Unknown") + "/10\n";
  const std::pair<const char*, std::pair<IssueField, const char*>> sections[] = {
      {"BUG DESCRIPTION:", {IssueField::kWhyABug, "No description provided"}},
      {"WHY IT MIGHT NOT BE A BUG:", {IssueField::kWhyNotABug, "No counter-argument provided"}},
      {"SUGGESTED FIX:", {IssueField::kSuggestedFix, "No fix suggested"}},
      {"WHY FIX THIS:", {IssueField::kWhyFix, "No justification provided"}},
      {"ENGINEER TO ROUTE TO:", {IssueField::kEngineer, "Not specified"}},
      {"PAGE ELEMENTS:", {IssueField::kPageElements, "No elements specified"}},
      {"PAGE TEXT:", {IssueField::kPageText, "No text specified"}},
  };
  for (const auto& [heading, field] : sections) {
    prompt += std::string("\n") + heading + "\n" + view.Text(field.first, field.second) + "\n";
  }
  prompt +=
      "\nTASK:\nEvaluate this issue as a sceptical tester, with extreme caution. Be very confident "
      "before you confirm it as a real bug.\n\n";
  return prompt + ANSWER_FORMAT;
}

}  // namespace vantrel
